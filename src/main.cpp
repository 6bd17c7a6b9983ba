// Wires the host into the PC and starts the door.
int main() { return 0; }
