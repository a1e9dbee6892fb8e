#include "support/register_support.h"

#include "platform/core/text_form.h"
#include "support/form_settings.h"
#include "support/single_instance.h"

void RegisterSupportComponents() {
    RegisterClasses({&TPSetting::StaticClass, &TPFormSettings::StaticClass, &TPAppSettings::StaticClass,
                     &TSingleInstance::StaticClass});
}
