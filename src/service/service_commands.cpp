/*
 * Turns the service buttons into writes to the unit. Light on, light off and factory settings each
 * send one framed command through SendServiceCommand, and factory settings does so only after the
 * operator confirms. The clock button builds an eleven-byte command from the PC's time and writes
 * it one byte per call. A PC year outside what the command can carry ends the job as refused,
 * without touching the port.
 */
#include "service/service_commands.h"

#include "link/commands.h"

namespace vu1 {

std::optional<std::string> ClockCommand(const DateTime& t) {
  // The year goes out as one byte counting from 2000, so 2000 to 2255 are the only years it can
  // carry; 2012, for example, is sent as 12.
  if (t.year < 2000 || t.year > 2255) return std::nullopt;
  const int data[] = {t.hour, t.minute, t.second, t.day, t.month, t.year - 2000, t.weekday};
  std::string bytes{kFrameStart, kCmdClock};
  // Each value is cast through unsigned char, so the byte holds the value in binary, not as
  // digits.
  for (int v : data) bytes += static_cast<char>(static_cast<unsigned char>(v));
  bytes += kCmdClock;
  bytes += kFrameEnd;
  return bytes;
}

void cmdLichtOn_Click(Tool& t) {
  SendServiceCommand(t, "Licht Ein", [&t] { WriteFramed(t, kCmdLightOn); });
}

void cmdLichtOff_Click(Tool& t) {
  SendServiceCommand(t, "Licht Aus", [&t] { WriteFramed(t, kCmdLightOff); });
}

void cmdWerseinstellungen_Click(Tool& t) {
  if (t.op.msgBox(kFactorySettingsQuestion, kMsgOkCancelQuestion, kAppTitle) != kAnswerOk) return;
  SendFactorySettings(t);
}

void SendFactorySettings(Tool& t) {
  SendServiceCommand(t, "Werkseinstellungen", [&t] { WriteFramed(t, kCmdFactorySettings); });
}

void cmdUhrzeit_Click(Tool& t) {
  DateTime now = t.clock.now();
  // The weekday is worked out from the date itself, so the weekday byte always agrees with the
  // date that is sent.
  now.weekday = WeekdayOf(now.year, now.month, now.day);
  const std::optional<std::string> bytes = ClockCommand(now);
  if (!bytes) {
    t.form1.lblStatus =
        " PC year " + std::to_string(now.year) + " outside 2000 to 2255, clock not set ";
    // The refusal is reported as a finished job, with the year and the reason, so the operator
    // sees why no bytes went out.
    EndJob(t, {.job = Job::kServiceCommand,
               .outcome = Outcome::kRefused,
               .what = "Uhrzeit / Datum setzen",
               .why = "the PC's year " + std::to_string(now.year) +
                      " cannot be sent: the unit takes 2000 to 2255"});
    return;
  }
  SendServiceCommand(t, "Uhrzeit / Datum setzen", [&] {
    // One write per byte, as the unit expects the command.
    for (char c : *bytes) WritePort(t, std::string_view(&c, 1));
  });
}

}  // namespace vu1
