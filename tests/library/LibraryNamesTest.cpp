/*
 * Checks by table that names with spaces, Chinese text or leading dots pass as one path component,
 * while separators, colons, control characters and the bare dot names are refused.
 */
#include "library/LibraryNames.h"

#include <gtest/gtest.h>

TEST(LibraryNames, OneComponentOnly)
{
    const std::pair<const char*, bool> cases[] = {
        {"spring.jpg", true}, {"春天", true},       {"a b.png", true},   {"..x", true},
        {"", false},          {".", false},        {"..", false},       {"a/b", false},
        {"a\\b", false},      {"/etc", false},     {"c:x", false},      {"x\ry", false},
        {"x\ny", false},      {"tab\there", false}, {"del\x7f", false},
    };
    for (const auto& [name, one] : cases)
        EXPECT_EQ(library_names::IsOneComponent(QString::fromUtf8(name)), one) << name;
}
