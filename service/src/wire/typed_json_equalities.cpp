// TypedJson's referential equalities when reading: which paths are copies of
// which, and putting the shared objects (and cycles) back in place.
#include <cstddef>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "wire/json_text.hpp"
#include "wire/typed_json.hpp"
#include "wire/typed_json_internal.hpp"

namespace lumora::wire::detail::typed_json {

namespace {

std::vector<Path> read_path_list(const Value& list) {
    if (!list.is(Kind::Array)) throw FormatError("Malformed referential equalities");
    std::vector<Path> paths;
    paths.reserve(list.items().size());
    for (const auto& p : list.items()) {
        if (!p.is(Kind::String)) throw FormatError("Malformed referential equalities");
        paths.push_back(parsed_path(p.as_text()));
    }
    return paths;
}

void read_path_table(const Value& table, std::vector<EqualityGroup>& groups) {
    if (!table.is(Kind::Object)) throw FormatError("Malformed referential equalities");
    for (const auto& [representative, list] : table.members()) {
        groups.push_back({parsed_path(representative), read_path_list(list)});
    }
}

// Puts each group's object at each of its copy paths. Every path is resolved
// against the graph as it will finally be: a path that passes through a copy
// continues in that copy's representative. Applying the entries one by one
// instead could fix up a copy that a later entry throws away, losing the
// sharing.
class EqualityResolver {
public:
    EqualityResolver(Value& root, const Equalities& eq)
        : root_(root), eq_(eq), canonical_(eq.groups.size()), resolving_(eq.groups.size(), false) {}

    void apply() {
        // Every parent is resolved before anything changes; each keeps a
        // handle to its container, which assignments share.
        struct Assignment {
            Value parent;
            bool map_entry;
            std::size_t row;
            const Path* path;
            std::size_t group;
        };
        std::vector<Assignment> assignments;
        for (std::size_t g = 0; g < eq_.groups.size(); ++g) {
            canonical_of(g);
            for (const auto& other : eq_.groups[g].others) {
                const Cursor at = resolve(other, other.size() - 1);
                assignments.push_back({*at.node, at.map_entry, at.row, &other, g});
            }
        }
        for (auto& a : assignments) {
            assign_child(Cursor{&a.parent, a.map_entry, a.row}, a.path->back(),
                         *canonical_[a.group], *a.path);
        }
    }

private:
    const Value& canonical_of(std::size_t g) {
        if (canonical_[g]) return *canonical_[g];
        if (resolving_[g]) throw FormatError("Circular referential equalities");
        // A representative inside another group's copy resolves that group
        // first; bound how long such a chain may be.
        if (++chain_ > kMaxNesting) throw FormatError("Referential equalities chained too deeply");
        resolving_[g] = true;
        const Path& rep = eq_.groups[g].representative;
        canonical_[g] = value_at(resolve(rep, rep.size()), rep);
        resolving_[g] = false;
        --chain_;
        return *canonical_[g];
    }

    // The position of the first `length` keys of path.
    Cursor resolve(const Path& path, std::size_t length) {
        Cursor at{&root_};
        std::string id;
        for (std::size_t i = 0; i < length; ++i) {
            append_path_id(id, path[i]);
            const auto copy = eq_.group_of_copy.find(id);
            if (copy != eq_.group_of_copy.end()) {
                canonical_of(copy->second);
                at = Cursor{&*canonical_[copy->second]};
            } else {
                at = child(at, path[i], path);
            }
        }
        return at;
    }

    Value& root_;
    const Equalities& eq_;
    std::vector<std::optional<Value>> canonical_;
    std::vector<bool> resolving_;
    int chain_ = 0;
};

}  // namespace

Equalities read_equalities(const Value* equalities) {
    Equalities out;
    if (equalities == nullptr || equalities->is(Kind::Null)) return out;
    if (equalities->is(Kind::Array)) {
        const auto& parts = equalities->items();
        if (parts.empty() || parts.size() > 2)
            throw FormatError("Malformed referential equalities");
        out.groups.push_back({Path(), read_path_list(parts[0])});
        if (parts.size() == 2) read_path_table(parts[1], out.groups);
    } else {
        read_path_table(*equalities, out.groups);
    }
    for (std::size_t g = 0; g < out.groups.size(); ++g) {
        validate_path(out.groups[g].representative);
        for (const auto& other : out.groups[g].others) {
            validate_path(other);
            out.group_of_copy[path_id(other)] = g;
        }
    }
    return out;
}

bool CopyPlaces::is_copy(const Path& parent, const std::string& key) {
    if (!places_) {
        places_.emplace();
        for (const auto& group : eq_.groups) {
            for (const auto& other : group.others) {
                Path at = place(Path(other.begin(), other.end() - 1));
                at.push_back(other.back());
                places_->insert(path_id(at));
            }
        }
    }
    Path at = place(parent);
    at.push_back(key);
    return places_->count(path_id(at)) != 0;
}

Path CopyPlaces::place(const Path& path) {
    std::string id;
    std::optional<std::size_t> group;
    std::size_t rest = 0;
    for (std::size_t i = 0; i < path.size(); ++i) {
        append_path_id(id, path[i]);
        const auto found = eq_.group_of_copy.find(id);
        if (found != eq_.group_of_copy.end()) {
            group = found->second;
            rest = i + 1;
        }
    }
    // A group whose representative runs through its own copies has no
    // place; applying the equalities reports it.
    if (!group || resolving_[*group]) return path;
    if (++chain_ > kMaxNesting) throw FormatError("Referential equalities chained too deeply");
    resolving_[*group] = true;
    Path base = place(eq_.groups[*group].representative);
    resolving_[*group] = false;
    --chain_;
    base.insert(base.end(), path.begin() + static_cast<std::ptrdiff_t>(rest), path.end());
    return base;
}

void apply_equalities(Value& root, const Equalities& eq) { EqualityResolver(root, eq).apply(); }

}  // namespace lumora::wire::detail::typed_json
