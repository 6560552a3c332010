#include <cstdio>

int main(int argc, char** argv) {
    std::puts("peelrun");
    return 0;
}
