// Form resources: the text forms (*.form files) built into the program, found by class name.
// cmake/EmbedForms.cmake turns each file into a source that registers its text at start-up.
#pragma once

#include "platform/core/text_form.h"

#include <cstddef>
#include <string_view>

struct TFormResource {
    AnsiString ClassName;
    AnsiString FileName;
    std::string_view Text;
};

// A missing form resource.
class EResNotFound : public Exception {
  public:
    using Exception::Exception;
};

// Called by the generated sources; Text must stay valid for the life of the program.
void RegisterFormResource(const char *ClassName, const char *FileName, const char *Text, std::size_t Size);
// The resource registered for the class (case-insensitive), or nullptr.
const TFormResource *FindFormResource(const AnsiString &ClassName);
// Reads the form of ClassName into Instance (root properties, child components owned by Instance,
// references resolved after the read). Raises EResNotFound "Resource X not found" when missing.
void ReadComponentResource(TComponent *Instance, const AnsiString &ClassName,
                           const TPropertyNotFoundEvent &OnPropertyNotFound = {});
