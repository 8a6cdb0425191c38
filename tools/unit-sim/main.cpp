// Plays one unit on the test LAN. Its discovery and HTTP sides are added separately.
#include <cstdio>

int main() {
    std::puts("zel-unit-sim: nothing to simulate yet");
    return 1;
}
