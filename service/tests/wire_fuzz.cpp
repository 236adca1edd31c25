// libFuzzer target for everything that reads outside input: the first byte
// picks the path, the rest is the input.
//   0: TypedJson text → deserialize
//   1: a sealed hexadecimal string → open_value
//   2: any bytes sealed here, then opened and deserialised (the seal's
//      success path reaches the reader with arbitrary text)
// Every value read is compared with itself, converted to plain JSON, written
// again with a size limit, and read again; a second round trip must then be
// stable. Values are released so that the leak checker sees real leaks only.
#include <cstddef>
#include <cstdint>
#include <string>

#include "wire/seal.hpp"

namespace {

using namespace lumora::wire;

const Key& fuzz_key() {
    static const Key key =
        parse_key("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
    return key;
}

void check(bool ok) {
    if (!ok) __builtin_trap();
}

void exercise(Value v) {
    check(same_graph(v, v));
    try {
        (void)to_json(v);
    } catch (const std::invalid_argument&) {
    }
    try {
        const std::string first = serialize(v, 1 << 20);
        Value second = deserialize(first);
        const std::string second_text = serialize(second, 1 << 22);
        Value third = deserialize(second_text);
        // The format loses some things once (invalid dates, non-finite
        // typed array elements, transformed values under dotted keys); after
        // one round it must be stable.
        check(serialize(third, 1 << 23) == second_text);
        check(same_graph(second, third));
        release_graph(second);
        release_graph(third);
    } catch (const FormatError&) {
    }
    release_graph(v);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
    try {
        switch (data[0] % 3) {
            case 0:
                exercise(deserialize(input));
                break;
            case 1:
                exercise(open_value(input, fuzz_key()));
                break;
            default:
                exercise(open_value(seal_text(input, fuzz_key()), fuzz_key()));
                break;
        }
    } catch (const FormatError&) {
    }
    return 0;
}
