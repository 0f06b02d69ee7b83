#pragma once
// placeholder: the simulated unit arrives with its own change
