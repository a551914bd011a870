// Linked with one layer taken whole: the link fails when that layer reaches a layer above it.
int main() { return 0; }
