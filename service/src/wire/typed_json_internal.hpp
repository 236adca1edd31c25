// The parts of TypedJson that its writer and reader files share: the records
// the writer keeps while it walks a value, and the paths and positions the
// reader follows to put annotations and shared objects back in place.
// Nothing here is for use outside the typed_json_*.cpp files.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "wire/value.hpp"

namespace lumora::wire::detail::typed_json {

// A member name as one segment of a path: its dots escaped ("a.b" → "a\.b").
std::string escape_key(std::string_view key);

// ---- writing ----------------------------------------------------------------

[[noreturn]] void too_deep();
[[noreturn]] void too_large(std::size_t max_bytes);

// One node of the annotation tree: a type (with its own inner entries), or
// only inner entries for a container that was not itself transformed.
struct Tree;
using TreePtr = std::shared_ptr<const Tree>;
struct Tree {
    const char* type = nullptr;
    std::string type_arg;  // constructor name of a typed array
    std::vector<std::pair<std::string, TreePtr>> inner;
};

// A position in the value: parent position plus a member name or index.
struct PathNode {
    const PathNode* parent;
    const std::string* name;  // nullptr: index
    std::size_t index;
    std::size_t length;  // number of keys from the root
};

// A non-primitive value met during the walk: where it was met, and its
// converted form once done (written again wherever it occurs again).
struct Identity {
    const PathNode* first = nullptr;
    std::vector<const PathNode*> more;
    bool active = false;  // being walked: meeting it again is a cycle
    bool done = false;
    std::size_t begin = 0;
    std::size_t size = 0;
    TreePtr tree;
};

// Appends the annotation tree as meta.values holds it, its brackets opening
// at JSON nesting `level`; refuses (FormatError) to let out grow past
// max_bytes.
void append_tree(std::string& out, const Tree& tree, int level, std::size_t max_bytes);

// meta.referentialEqualities for every identity met at two or more paths, or
// "" when there is none.
std::string equality_text(const std::deque<Identity>& identities);

// ---- reading ----------------------------------------------------------------

using Path = std::vector<std::string>;

// "a\.b.c" → ["a.b", "c"]; "" → [""]. A backslash not before a dot stays.
void append_parsed_path(Path& path, std::string_view key);
Path parsed_path(std::string_view key);

// Refuses paths through __proto__, prototype or constructor.
void validate_path(const Path& path);

// The path as text again, for messages.
std::string joined(const Path& path);

// A unique key for a path, for looking paths up.
void append_path_id(std::string& id, const std::string& key);
std::string path_id(const Path& path);

// A position while walking a path: a value in the graph, or one entry of a
// map (whose key "0" is the entry's key and "1" its value). It points into
// the graph, so it is only good until the graph changes.
struct Cursor {
    Value* node;
    bool map_entry = false;
    std::size_t row = 0;
};

// One step down: object members, array and set positions, map entries by
// position as the writer numbered them. `path` is for the message when the
// step leads nowhere.
Cursor child(const Cursor& at, const std::string& key, const Path& path);

// The position of the first `length` keys of path.
Cursor get_at(Value& root, const Path& path, std::size_t length);

// The value at the cursor; a map entry is not a value of its own.
const Value& value_at(const Cursor& at, const Path& path);

// Puts value at `key` of the container under the cursor. A set member or map
// key is replaced in place; if it then equals another one, the two collapse
// into the first place as rebuilding the Set or Map would.
void assign_child(const Cursor& at, const std::string& key, const Value& value, const Path& path);

// meta.referentialEqualities: groups of a representative path and the paths
// of its copies (the root group first when the root is shared).
struct EqualityGroup {
    Path representative;
    std::vector<Path> others;
};

struct Equalities {
    std::vector<EqualityGroup> groups;
    std::unordered_map<std::string, std::size_t> group_of_copy;  // path_id → group
};

// Reads meta.referentialEqualities (absent or null: none).
Equalities read_equalities(const Value* equalities);

// Which positions the equality map fills in, whatever path leads to them.
//
// The writer lists a copy under the path it walked, and it walks a shared
// container only where it met it first, which need not be where the
// equality map keeps it (the shortest path). A shared set or map that also
// holds one of its ancestors is annotated at each of its positions, while the
// member cut from the cycle is listed under only one of them. So positions
// are compared by the place they finally stand for: the longest listed prefix
// of a path is replaced by the place of its group's representative.
class CopyPlaces {
public:
    explicit CopyPlaces(const Equalities& eq) : eq_(eq), resolving_(eq.groups.size(), false) {}

    bool empty() const { return eq_.group_of_copy.empty(); }

    // Whether the position under `parent` at `key` is a listed copy.
    bool is_copy(const Path& parent, const std::string& key);

private:
    Path place(const Path& path);

    const Equalities& eq_;
    std::vector<bool> resolving_;
    std::optional<std::unordered_set<std::string>> places_;
    int chain_ = 0;
};

// Puts each group's object at each of its copy paths.
void apply_equalities(Value& root, const Equalities& eq);

}  // namespace lumora::wire::detail::typed_json
