/*
 * Converts the default face name's literal to GBK on each call.
 */
#include "document/StyleDefaults.h"

#include "platform/Gbk.h"

namespace style_defaults {

std::string DefaultFaceName()
{
    return platform::Gbk("宋体");
}

} // namespace style_defaults
