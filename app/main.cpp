// Program entry. The windowing layers are not in place yet, so the program only reports that.
#include <cstdio>

int main() {
    std::puts("Quillvane Farrowdex: the program's windows are not built yet; nothing to show.");
    return 0;
}
