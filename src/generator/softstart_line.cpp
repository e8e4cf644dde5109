#include "generator/softstart_line.h"

#include <cstring>

#include "generator/number_field.h"
#include "platform/stdout_writer.h"

namespace {

constexpr char PREFIX[] = "softstarter limitting torque, M=";
constexpr std::size_t PREFIX_LENGTH = sizeof PREFIX - 1;

// Room for a three-digit exponent, which no product of two floats needs.
char LINE[PREFIX_LENGTH + NUMBER_FIELD_WIDTH + 1 + 2];
std::size_t LINE_LENGTH = 0;

} // namespace

void PREPARE_SOFTSTART_LINE(double LIMIT)
{
    std::memcpy(LINE, PREFIX, PREFIX_LENGTH);
    std::size_t N = PREFIX_LENGTH + FORMAT_NUMBER_FIELD(LIMIT, LINE + PREFIX_LENGTH);
    LINE[N++] = '\r';
    LINE[N++] = '\n';
    LINE_LENGTH = N;
}

void WRITE_SOFTSTART_LINE()
{
    WRITE_STDOUT(LINE, LINE_LENGTH);
}

const char *SOFTSTART_LINE(std::size_t &LENGTH)
{
    LENGTH = LINE_LENGTH;
    return LINE;
}
