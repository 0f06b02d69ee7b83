// Replaced by the stand-alone simulator.
int main() { return 0; }
