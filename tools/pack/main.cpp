#include <cstdio>
// Placeholder until the packer lands.
int main() { std::puts("pack: not built yet"); return 2; }
