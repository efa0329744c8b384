// SPDX-License-Identifier: MIT
// Feeds the command thousands of generated sensor contents and checks that
// every run either prints exactly the right line or reports one error line.
//
// The cases come from a seeded generator, with a new seed on every run, so
// that each run tries new cases.  The run prints its seed, a failure names
// it, and ZONE_TEMP_SEED=<seed> reruns the same cases.  ZONE_TEMP_CASES=<n> runs n
// cases of each kind instead of 1000, fewer for a slow sanitizer build or
// more for a long search.

#include "sensor_fixture.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <regex>
#include <string>

#include <gtest/gtest.h>

namespace {

using ReadoutProperty = SensorTest;

unsigned long setting(const char *name, unsigned long fallback) {
    const char *text = std::getenv(name);
    return text != nullptr ? std::strtoul(text, nullptr, 10) : fallback;
}

// What the kernel's millidegrees should show as, worked out from the number:
// nothing out of the range of an int, or at or below absolute zero.
std::optional<std::string> expected_degrees(long long millidegrees) {
    if (millidegrees < INT_MIN || millidegrees > INT_MAX || millidegrees <= -273150) {
        return std::nullopt;
    }
    return std::to_string(millidegrees / 1000);
}

// The same for arbitrary text: a decimal integer with an optional sign and
// white space around it, or nothing.
std::optional<std::string> expected_degrees(const std::string &content) {
    static const std::regex temperature(R"([ \t\n\v\f\r]*([+-]?)0*([0-9]+)[ \t\n\v\f\r]*)");
    std::smatch match;
    if (!std::regex_match(content, match, temperature)) {
        return std::nullopt;
    }
    const std::string digits = match[2];
    if (digits.size() > 10) {
        return std::nullopt;
    }
    long long value = std::stoll(digits);
    return expected_degrees(match[1] == "-" ? -value : value);
}

std::string format_integer(std::mt19937 &random, long long value) {
    static const char *const endings[] = {"\n", "", "\r\n", " \n"};
    std::string text = std::to_string(value);
    if (value >= 0 && random() % 8 == 0) {
        text.insert(0, "+");
    }
    return text + endings[random() % 4];
}

long long integer_near_the_edges(std::mt19937 &random) {
    const long long offset = random() % 2000;
    switch (random() % 5) {
    case 0:
        return INT_MAX - 1000LL + offset; // crosses the largest int
    case 1:
        return INT_MIN - 1000LL + offset; // crosses the smallest int
    case 2:
        return -1000 + offset; // around 0, where truncation toward zero shows
    case 3:
        return -273150 - 1000 + offset; // crosses absolute zero
    default:
        return (random() % 2 ? 1 : -1) *
               (std::uniform_int_distribution<long long>(INT_MAX, LLONG_MAX / 2)(random));
    }
}

std::string random_bytes(std::mt19937 &random) {
    // Mostly the characters a number is made of, so that near-misses abound.
    static const char alphabet[] = "0123456789000+-  \n\n\r\t\v.x";
    std::string text;
    for (std::size_t length = random() % 14; length > 0; --length) {
        text += random() % 6 == 0 ? static_cast<char>(random() % 256)
                                  : alphabet[random() % (sizeof alphabet - 1)];
    }
    return text;
}

// Either the exact line of the expected reading, or status 1 with nothing on
// standard output and exactly one line naming the sensor on standard error.
void check_run(const std::string &content, const std::optional<std::string> &degrees) {
    write_sensor(content);
    program_result result = run_fixture();
    if (degrees) {
        ASSERT_EQ(result.exit_status, 0) << describe(result);
        ASSERT_EQ(result.out, readout(*degrees));
        ASSERT_EQ(result.err, "");
    } else {
        ASSERT_EQ(result.exit_status, 1) << describe(result);
        ASSERT_EQ(result.out, "");
        const std::string prefix = "zone-temp: " + fixture_sensor + ": ";
        ASSERT_EQ(result.err.compare(0, prefix.size(), prefix), 0) << result.err;
        ASSERT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
    }
}

std::string printable(const std::string &bytes) {
    std::string text;
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7f && c != '\\') {
            text += static_cast<char>(c);
        } else {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02x", c);
            text += escape;
        }
    }
    return text;
}

TEST_F(ReadoutProperty, EveryContentGivesTheRightLineOrOneError) {
    const auto seed = static_cast<std::uint32_t>(setting("ZONE_TEMP_SEED", std::random_device{}()));
    std::printf("seed %u (rerun with ZONE_TEMP_SEED=%u)\n", seed, seed);
    const unsigned long cases_per_kind = setting("ZONE_TEMP_CASES", 1000);
    SCOPED_TRACE(testing::Message()
                 << "seed " << seed << " (rerun with ZONE_TEMP_SEED=" << seed << ")");
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> any_int(INT_MIN, INT_MAX);

    for (unsigned long i = 0; i < cases_per_kind * 3; ++i) {
        std::string content;
        std::optional<std::string> degrees;
        if (i % 3 == 2) {
            content = random_bytes(random);
            degrees = expected_degrees(content);
        } else {
            long long value = i % 3 == 0 ? any_int(random) : integer_near_the_edges(random);
            content = format_integer(random, value);
            degrees = expected_degrees(value);
        }
        SCOPED_TRACE("case " + std::to_string(i) + ", sensor holds \"" + printable(content) + "\"");
        check_run(content, degrees);
        if (HasFatalFailure()) {
            return;
        }
    }
}

} // namespace
