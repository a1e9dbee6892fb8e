#include "platform/core/form_resources.h"

#include "platform/core/sysutils.h"

#include <memory>
#include <mutex>
#include <vector>

namespace {
std::mutex ResourcesLock;
// Registered from static initialisers of the generated sources, hence the function-local store.
std::vector<std::unique_ptr<TFormResource>> &Resources() {
    static std::vector<std::unique_ptr<TFormResource>> resources;
    return resources;
}
} // namespace

void RegisterFormResource(const char *ClassName, const char *FileName, const char *Text, std::size_t Size) {
    std::lock_guard<std::mutex> lock(ResourcesLock);
    for (auto &r : Resources())
        if (SameText(r->ClassName, ClassName)) {
            r->FileName = FileName;
            r->Text = std::string_view(Text, Size);
            return;
        }
    Resources().push_back(std::make_unique<TFormResource>(TFormResource{ClassName, FileName, {Text, Size}}));
}

const TFormResource *FindFormResource(const AnsiString &ClassName) {
    std::lock_guard<std::mutex> lock(ResourcesLock);
    for (auto &r : Resources())
        if (SameText(r->ClassName, ClassName))
            return r.get();
    return nullptr;
}

void ReadComponentResource(TComponent *Instance, const AnsiString &ClassName,
                           const TPropertyNotFoundEvent &OnPropertyNotFound) {
    const TFormResource *resource = FindFormResource(ClassName);
    if (resource == nullptr)
        throw EResNotFound("Resource " + ClassName + " not found");
    ReadComponentText(Instance, AnsiString(resource->Text), resource->FileName, OnPropertyNotFound);
}
