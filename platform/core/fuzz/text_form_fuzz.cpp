// Fuzzes component text-form reading: any input must give a component tree or our Exception, and
// a tree that was read must be written and read back to the same text.
#include "platform/core/component.h"
#include "platform/core/text_form.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const bool registered = (RegisterClass(&TComponent::StaticClass), true);
    (void)registered;
    AnsiString text(reinterpret_cast<const char *>(data), size);
    AnsiString written;
    try {
        TComponent root(nullptr);
        ReadComponentText(&root, text, "fuzz.form");
        written = WriteComponentText(&root);
    } catch (const Exception &) {
        return 0;
    }
    TComponent again(nullptr);
    ReadComponentText(&again, written, "written.form");
    if (WriteComponentText(&again) != written)
        __builtin_trap();
    return 0;
}
