// Writing TypedJson's "meta": the annotation tree as meta.values and the
// shared objects as meta.referentialEqualities.
#include <algorithm>
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "wire/js_object.hpp"
#include "wire/json_text.hpp"
#include "wire/typed_json.hpp"
#include "wire/typed_json_internal.hpp"

namespace lumora::wire::detail::typed_json {

namespace {

// Appends an annotation tree to the text being written.
class TreeWriter {
public:
    TreeWriter(std::string& out, std::size_t max_bytes) : out_(out), max_bytes_(max_bytes) {}

    // Writes the inner entries as one JSON object whose values are subtrees one level deeper. For
    // example, {"a.0": ["Date"]} is written as {"a.0":["Date"]}. The level check comes before the
    // '{' is appended, so a refusal leaves no half-opened bracket behind.
    void write_inner(const std::vector<std::pair<std::string, TreePtr>>& inner, int level) {
        if (level > kMaxNesting) too_deep();
        out_ += '{';
        bool first = true;
        for (const auto& [key, sub] : inner) {
            if (!first) out_ += ',';
            first = false;
            append_json_string(out_, key);
            out_ += ':';
            write_tree(*sub, level + 1);
        }
        out_ += '}';
    }

    void write_tree(const Tree& t, int level) {
        // An untyped node has no brackets of its own, so its inner object is written at the node's
        // own level. A typed node is written as ["type"], or as ["type",{...}] when it has inner
        // entries, and that inner object sits one level deeper.
        if (t.type == nullptr) {
            write_inner(t.inner, level);
            return;
        }
        if (level > kMaxNesting) too_deep();
        out_ += '[';
        if (t.type_arg.empty()) {
            out_ += '"';
            out_ += t.type;
            out_ += '"';
        } else {
            // A typed array's type is itself an array, as in [["typed-array","Int8Array"]], so it
            // opens one more level than the enclosing annotation.
            if (level + 1 > kMaxNesting) too_deep();
            out_ += "[\"";
            out_ += t.type;
            out_ += "\",";
            append_json_string(out_, t.type_arg);
            out_ += ']';
        }
        if (!t.inner.empty()) {
            out_ += ',';
            write_inner(t.inner, level + 1);
        }
        out_ += ']';
        // The size is checked only once a typed node's text is complete. out can therefore pass
        // max_bytes by that node's text before the refusal is thrown.
        check_size();
    }

private:
    void check_size() const {
        if (out_.size() > max_bytes_) too_large(max_bytes_);
    }

    std::string& out_;
    std::size_t max_bytes_;
};

// Collects the nodes from this position up to, but not including, the root (length 0). It then
// joins them root-first with dots, escaping names and writing indices in decimal. For example,
// root → member "a.b" → index 2 gives "a\.b.2".
std::string path_text(const PathNode* p) {
    std::vector<const PathNode*> chain;
    for (; p != nullptr && p->length > 0; p = p->parent) chain.push_back(p);
    std::string text;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (it != chain.rbegin()) text += '.';
        if ((*it)->name != nullptr) {
            text += escape_key(*(*it)->name);
        } else {
            text += std::to_string((*it)->index);
        }
    }
    return text;
}

// Writes the paths as a JSON array of strings, for example ["a.b","c"].
void append_path_list(std::string& s, const std::vector<std::string>& paths) {
    s += '[';
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (i > 0) s += ',';
        append_json_string(s, paths[i]);
    }
    s += ']';
}

}  // namespace

void append_tree(std::string& out, const Tree& tree, int level, std::size_t max_bytes) {
    TreeWriter(out, max_bytes).write_tree(tree, level);
}

// Every identity met at two or more paths: shortest path first (ties in
// walk order) as the representative of the others.
std::string equality_text(const std::deque<Identity>& identities) {
    // Each entry is a representative's path text paired with the texts of its other paths. A
    // shared root is kept apart because it is written in a different shape.
    std::vector<std::pair<std::string, std::vector<std::string>>> by_path;
    std::optional<std::vector<std::string>> root_list;
    for (const Identity& id : identities) {
        // An identity met at only one path is not shared, so it produces no group.
        if (id.more.empty()) continue;
        std::vector<const PathNode*> paths;
        paths.reserve(id.more.size() + 1);
        paths.push_back(id.first);
        paths.insert(paths.end(), id.more.begin(), id.more.end());
        // stable_sort keeps walk order among paths of equal length, so the representative is the
        // shortest path and, among those, the one met first.
        std::stable_sort(paths.begin(), paths.end(), [](const PathNode* a, const PathNode* b) {
            return a->length < b->length;
        });
        std::vector<std::string> others;
        others.reserve(paths.size() - 1);
        for (std::size_t i = 1; i < paths.size(); ++i) others.push_back(path_text(paths[i]));
        // A root representative (length 0) has no path text. Its copies are kept for the array
        // form written below.
        if (paths[0]->length == 0) {
            root_list = std::move(others);
        } else {
            by_path.emplace_back(path_text(paths[0]), std::move(others));
        }
    }
    // Orders the representatives in the same way Inner::finish orders annotation keys, so the text
    // does not depend on the order of the deque.
    detail::normalise_keys(by_path);
    std::string s;
    auto append_map = [&] {
        s += '{';
        for (std::size_t i = 0; i < by_path.size(); ++i) {
            if (i > 0) s += ',';
            append_json_string(s, by_path[i].first);
            s += ':';
            append_path_list(s, by_path[i].second);
        }
        s += '}';
    };
    // With a shared root the result is an array whose first element is the root's copies, followed
    // by the map if there is one. Examples: [["a.b"]] or [["a.b"],{"c":["d"]}]. Without a shared
    // root, the result is just the map.
    if (root_list) {
        s += '[';
        append_path_list(s, *root_list);
        if (!by_path.empty()) {
            s += ',';
            append_map();
        }
        s += ']';
    } else if (!by_path.empty()) {
        append_map();
    }
    return s;
}

}  // namespace lumora::wire::detail::typed_json
