#include <gtest/gtest.h>

#include <vector>

#include "scanner/CodePoints.h"

namespace qv {
namespace {

struct CodePointCase {
    char32_t c;
    bool acts;
};

// What acts instead of showing, by code point: whatever would move the cursor, turn a line
// around, break it, or hide between two letters; and nothing a name may show.
TEST(CodePoints, WhatActsInsteadOfShowing) {
    const std::vector<CodePointCase> table{
        {U'\0', true},    {U'\t', true},     {U'\n', true},   {0x1B, true},    {0x7F, true},
        {0x85, true},     {0x9B, true},      {0xAD, true},    {0x061C, true},  {0x200B, true},
        {0x200D, true},   {0x200E, true},    {0x202E, true},  {0x2028, true},  {0x2029, true},
        {0x2060, true},   {0x2066, true},    {0xFEFF, true},  {0xE0001, true}, {0xE0041, true},
        {0xD800, true},   {0xDFFF, true},    {U' ', false},   {U'a', false},   {0xA0, false},
        {0xB2, false},    {0xE9, false},     {0x0416, false}, {0x3000, false}, {0xFFFD, false},
        {0x1F600, false}, {0x10FFFD, false},
    };
    for (const CodePointCase& c : table) {
        EXPECT_EQ(ActsInsteadOfShowing(c.c), c.acts) << std::hex << static_cast<unsigned>(c.c);
    }
}

}  // namespace
}  // namespace qv
