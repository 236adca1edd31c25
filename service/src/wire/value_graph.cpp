// Value graphs: structural comparison, cycle-safe release and reachability.
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "wire/graph.hpp"
#include "wire/js_object.hpp"
#include "wire/value.hpp"

namespace lumora::wire {

namespace {

using detail::empty_node;

// Two NaNs match whatever their payload. The signbit check separates -0 from +0, which == alone
// treats as equal, so same_number(0.0, -0.0) is false.
bool same_number(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return a == b && std::signbit(a) == std::signbit(b);
}

}  // namespace

// ---- graphs ----------------------------------------------------------------

Node::~Node() {
    // Tear down long chains without recursing once per level: children this
    // node alone owns are detached and destroyed from a local list.
    std::vector<std::shared_ptr<Node>> pending;
    // Only a child that this node alone owns is taken. Moving it into pending means its destructor
    // runs in the loop below rather than nested inside this one. A shared child just loses a
    // reference.
    auto take = [&pending](Value& v) {
        if (v.node_ && v.node_.use_count() == 1) pending.push_back(std::move(v.node_));
    };
    auto take_all = [&take](Node& n) {
        for (auto& v : n.items) take(v);
        for (auto& m : n.members) take(m.second);
        for (auto& e : n.entries) {
            take(e.first);
            take(e.second);
        }
    };
    take_all(*this);
    // Each popped node's owned children are harvested before n goes out of scope. When n dies, its
    // own destructor finds no solely owned children left, so the nesting depth stays at one.
    while (!pending.empty()) {
        std::shared_ptr<Node> n = std::move(pending.back());
        pending.pop_back();
        take_all(*n);
    }
}

// Walks both graphs in lockstep with an explicit stack, so deep or cyclic graphs cannot overflow
// the call stack. a_to_b and b_to_a record a one-to-one pairing of nodes.
bool same_graph(const Value& a, const Value& b) {
    std::unordered_map<const Node*, const Node*> a_to_b;
    std::unordered_map<const Node*, const Node*> b_to_a;
    std::vector<std::pair<const Value*, const Value*>> work{{&a, &b}};
    while (!work.empty()) {
        const auto [x, y] = work.back();
        work.pop_back();
        // Kinds are compared first, so every case below may read the same fields on both sides.
        if (x->kind_ != y->kind_) return false;
        switch (x->kind_) {
            case Kind::Undefined:
            case Kind::Null:
                continue;
            case Kind::Boolean:
                if (x->boolean_ != y->boolean_) return false;
                continue;
            case Kind::Number:
            case Kind::Date:
                if (!same_number(x->number_, y->number_)) return false;
                continue;
            case Kind::BigInt:
            case Kind::String:
            case Kind::Url:
                if (x->text_ != y->text_) return false;
                continue;
            case Kind::RegExp:
            case Kind::Error:
                if (x->text_ != y->text_ || x->extra_ != y->extra_) return false;
                continue;
            case Kind::TypedArray:
                if (x->text_ != y->text_ || x->typed_.size() != y->typed_.size()) return false;
                for (std::size_t i = 0; i < x->typed_.size(); ++i) {
                    if (!same_number(x->typed_[i], y->typed_[i])) return false;
                }
                continue;
            case Kind::Array:
            case Kind::Object:
            case Kind::Set:
            case Kind::Map:
                break;
        }
        // A container without a node is compared as the shared empty node.
        const Node* nx = x->node_ ? x->node_.get() : &empty_node();
        const Node* ny = y->node_ ? y->node_.get() : &empty_node();
        const auto fx = a_to_b.find(nx);
        const auto fy = b_to_a.find(ny);
        // Suppose a holds node N at positions p and q, while b holds distinct nodes M1 and M2
        // there. At p, N is paired with M1. At q, N is already mapped to M1 but M2 is unmapped, so
        // the graphs differ.
        if (fx != a_to_b.end() || fy != b_to_a.end()) {
            // Met before: the two positions must share nodes the same way.
            if (fx == a_to_b.end() || fy == b_to_a.end() || fx->second != ny || fy->second != nx) {
                return false;
            }
            continue;
        }
        // The pairing is recorded before the children are queued, so a cycle back to this node
        // hits the check above instead of looping.
        a_to_b.emplace(nx, ny);
        b_to_a.emplace(ny, nx);
        switch (x->kind_) {
            case Kind::Array:
            case Kind::Set:
                // Set items are compared by position, so two sets holding the same items in a
                // different order differ.
                if (nx->items.size() != ny->items.size()) return false;
                for (std::size_t i = 0; i < nx->items.size(); ++i) {
                    work.emplace_back(&nx->items[i], &ny->items[i]);
                }
                break;
            case Kind::Object: {
                // Objects are compared in the order that detail::js_key_order gives, not in
                // storage order. The keys must match at each position, and the values are queued.
                const auto ox = detail::js_key_order(nx->members);
                const auto oy = detail::js_key_order(ny->members);
                if (ox.size() != oy.size()) return false;
                for (std::size_t i = 0; i < ox.size(); ++i) {
                    const auto& mx = nx->members[ox[i]];
                    const auto& my = ny->members[oy[i]];
                    if (mx.first != my.first) return false;
                    work.emplace_back(&mx.second, &my.second);
                }
                break;
            }
            case Kind::Map:
                if (nx->entries.size() != ny->entries.size()) return false;
                // Map entries are compared by position, and both the key and the value are queued
                // as graphs.
                for (std::size_t i = 0; i < nx->entries.size(); ++i) {
                    work.emplace_back(&nx->entries[i].first, &ny->entries[i].first);
                    work.emplace_back(&nx->entries[i].second, &ny->entries[i].second);
                }
                break;
            default:
                break;
        }
    }
    return true;
}

void release_graph(Value& v) {
    // Hold a handle to every reachable node first, so that emptying them
    // frees nothing until the end and never recurses.
    auto handles = detail::reachable_containers(v);
    // Clearing drops each node's references to the others. The handles are then the last owners,
    // and they free their already empty nodes when handles goes out of scope.
    for (auto& h : handles) detail::clear_container(h);
}

namespace detail {

// A breadth-first walk over the containers reachable from v, keyed by identity, so a shared or
// cyclic node is listed once. A non-container v gives an empty list.
std::vector<Value> reachable_containers(const Value& v) {
    std::vector<Value> handles;
    if (!v.is_container()) return handles;
    handles.push_back(v);
    std::unordered_set<const void*> seen{v.identity()};
    // The loop indexes by i rather than using iterators, because visit appends to handles while
    // the loop runs.
    for (std::size_t i = 0; i < handles.size(); ++i) {
        auto visit = [&](const Value& child) {
            if (child.is_container() && seen.insert(child.identity()).second) {
                handles.push_back(child);
            }
        };
        // Copy the handle: push_back may move the vector's storage.
        const Value h = handles[i];
        switch (h.kind()) {
            case Kind::Array:
            case Kind::Set:
                for (const auto& item : h.items()) visit(item);
                break;
            case Kind::Object:
                for (const auto& m : h.members()) visit(m.second);
                break;
            case Kind::Map:
                for (const auto& e : h.entries()) {
                    visit(e.first);
                    visit(e.second);
                }
                break;
            default:
                break;
        }
    }
    return handles;
}

// Empties the node behind h through the mutable accessors. A container without a node gets a fresh
// empty one, and other kinds are left unchanged.
void clear_container(Value& h) {
    switch (h.kind()) {
        case Kind::Array:
        case Kind::Set:
            h.items().clear();
            break;
        case Kind::Object:
            h.members().clear();
            break;
        case Kind::Map:
            h.entries().clear();
            break;
        default:
            break;
    }
}

}  // namespace detail

}  // namespace lumora::wire
