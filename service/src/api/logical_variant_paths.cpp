/*
 * Serves the console's logical-variant grouping tools and the staff side of the supplier stock
 * refresh. Each of the four grouping paths is built by staff_path from a plain Work function, and
 * runs in a fixed order: staff check, then a JSON object body, then the function inside
 * store.with. Work functions read their fields through whole, code and groups_of, which throw
 * Refusal on bad input. staff_path turns a Refusal or an rpc::Error into an {error} answer.
 */
#include "api/logical_variant_paths.hpp"

#include <httplib.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "api/admin_auth_paths.hpp"
#include "api/path_table.hpp"
#include "api/routes.hpp"
#include "rpc/error.hpp"
#include "shop/logical_variant_edits.hpp"
#include "shop/lv_grouping.hpp"
#include "shop/orders_runtime.hpp"
#include "shop/supplier_stock.hpp"
#include "store/store.hpp"

namespace lumora::api {
namespace {

using nlohmann::json;

// Bodies over 256 KiB are refused by json_object_body before any work function sees them.
constexpr std::size_t kMaxBodyBytes = std::size_t{256} * 1024;
constexpr std::size_t kMaxCodeBytes = 64;
constexpr std::int64_t kDefaultExtractBatch = 40;
// At most 100 groups of at most 100 ids each, so one apply-merge names up to 10,000 ids.
constexpr std::size_t kMaxGroups = 100;
constexpr std::size_t kMaxGroupItems = 100;
// 2^53 caps lvId, targetLvId and productId; every integer up to it is exact in a double.
constexpr std::int64_t kMaxId = std::int64_t{1} << 53;

// A refusal that answers {error} with its status.
struct Refusal {
    int status;
    std::string error;
};

std::int64_t whole(const json& body, const char* name, std::int64_t min, std::int64_t max) {
    const auto it = body.find(name);
    if (it == body.end() || !it->is_number_integer() || it->get<std::int64_t>() < min ||
        it->get<std::int64_t>() > max) {
        throw Refusal{400, std::string(name) + " 必须是 " + std::to_string(min) + " 到 " +
                               std::to_string(max) + " 之间的整数"};
    }
    return it->get<std::int64_t>();
}

// A required text member of at most 64 bytes; any failure from json_text_member becomes one 400
// naming the member.
std::string code(const json& body, const char* name) {
    std::optional<std::string> text = json_text_member(body, name, kMaxCodeBytes);
    if (!text) {
        throw Refusal{400, std::string("请求体必须带 ") + name};
    }
    return std::move(*text);
}

// An empty groups array, or a group with no ids, passes here. A non-object entry is refused with
// the externalIds message. A missing or non-string groupingKey becomes an empty key rather than a
// refusal. Ids need only be integers of at least 1.
std::vector<shop::MergeGroup> groups_of(const json& body) {
    const auto it = body.find("groups");
    if (it == body.end() || !it->is_array() || it->size() > kMaxGroups) {
        throw Refusal{400, "groups 必须是不超过 100 组的数组"};
    }
    std::vector<shop::MergeGroup> groups;
    for (const json& g : *it) {
        const auto ids = g.is_object() ? g.find("externalIds") : g.end();
        if (ids == g.end() || !ids->is_array() || ids->size() > kMaxGroupItems) {
            throw Refusal{400, "每组的 externalIds 必须是不超过 100 个编号的数组"};
        }
        shop::MergeGroup group;
        const auto key = g.find("groupingKey");
        group.grouping_key = key != g.end() && key->is_string() ? key->get<std::string>() : "";
        for (const json& id : *ids) {
            if (!id.is_number_integer() || id.get<std::int64_t>() < 1) {
                throw Refusal{400, "externalIds 只能包含正整数"};
            }
            group.external_ids.push_back(id.get<std::int64_t>());
        }
        groups.push_back(std::move(group));
    }
    return groups;
}

using Work = json (*)(store::Database&, const json&);

json extract(store::Database& db, const json& body) {
    // limit is checked only when present, and an explicit null counts as present, so whole refuses
    // it.
    const std::int64_t limit = body.contains("limit")
                                   ? whole(body, "limit", 1, shop::kExtractBatchMax)
                                   : kDefaultExtractBatch;
    return shop::extract_attrs(db, code(body, "category"), code(body, "subcategory"), limit);
}

json suggest(store::Database& db, const json& body) {
    const std::string mode = body.value("mode", std::string("attrs"));
    if (mode != "attrs" && mode != "label") {
        throw Refusal{400, "mode 只能是 attrs 或 label"};
    }
    return shop::suggest_merge(db, code(body, "category"), code(body, "subcategory"),
                               mode == "label");
}

json apply(store::Database& db, const json& body) {
    return {{"applied", shop::apply_merge(db, code(body, "category"), code(body, "subcategory"),
                                          groups_of(body))}};
}

// lvId is required for either action. targetLvId is read only for confirm, and a null one counts
// as absent, so confirm may go without a target; for reject it is ignored unchecked.
json resolve(store::Database& db, const json& body) {
    const std::int64_t lv_id = whole(body, "lvId", 1, kMaxId);
    const std::string action = body.value("action", std::string());
    if (action != "confirm" && action != "reject") {
        throw Refusal{400, "action 只能是 confirm 或 reject"};
    }
    std::optional<std::int64_t> target;
    if (action == "confirm" && body.contains("targetLvId") && !body["targetLvId"].is_null()) {
        target = whole(body, "targetLvId", 1, kMaxId);
    }
    shop::resolve_pending(db, lv_id, action == "confirm", target);
    return {{"ok", true}};
}

// Staff first, then the body, then the work; refusals answer {error}.
httplib::Server::Handler staff_path(store::Store& store,
                                    const std::shared_ptr<const shop::OrderRuntime>& runtime,
                                    Work work) {
    // store is captured by reference and must outlive the server; runtime is a copied shared_ptr,
    // so its clock stays alive. Because the staff check runs first, an unauthenticated caller gets
    // the auth answer even with a bad body.
    return [&store, runtime, work](const httplib::Request& req, httplib::Response& res) {
        if (!require_admin(store, req, res, runtime->clock())) {
            return;
        }
        const std::optional<json> body = json_object_body(req, res, kMaxBodyBytes);
        if (!body) {
            return;
        }
        try {
            write_json_ok(res, store.with([&](store::Database& db) { return work(db, *body); }));
        } catch (const Refusal& r) {
            write_json_error(res, r.status, r.error);
        } catch (const rpc::Error& e) {
            // Shop errors keep their own message and take the HTTP status their code maps to in
            // rpc::info.
            write_json_error(res, rpc::info(e.code()).http_status, e.what());
        }
    };
}

}  // namespace

std::shared_ptr<shop::SupplierStockSource> supplier_stock_source(bool demo) {
    if (!demo) {
        return nullptr;
    }
    return std::make_shared<shop::DemoSupplierStock>();
}

// The work is split into two store.with calls, the supplier lookup and the stock write, with
// live_stock asked in between, outside any database access. Only Refusal is caught here.
void refresh_supplier_stock(store::Store& store, const shop::OrderRuntime& runtime,
                            shop::SupplierStockSource* source, const httplib::Request& req,
                            httplib::Response& res) {
    if (!require_admin(store, req, res, runtime.clock())) {
        return;
    }
    const std::optional<json> body = json_object_body(req, res, kMaxBodyBytes);
    if (!body) {
        return;
    }
    try {
        const std::int64_t id = whole(*body, "productId", 1, kMaxId);
        const std::optional<std::string> supplier =
            store.with([&](store::Database& db) { return shop::supplier_of_item(db, id); });
        if (!supplier) {
            throw Refusal{404, "没有这个供应商商品"};
        }
        const std::optional<std::int64_t> stock =
            source != nullptr ? source->live_stock(*supplier, id) : std::nullopt;
        // Without a client, or when the client returns no figure, the answer is still 200 with
        // degraded true, and nothing is written.
        if (!stock) {
            write_json_ok(res, {{"degraded", true}, {"error", "供应商未配置"}});
            return;
        }
        store.with([&](store::Database& db) { shop::record_direct_stock(db, id, *stock); });
        write_json_ok(res, {{"stock", *stock}, {"degraded", false}});
    } catch (const Refusal& r) {
        write_json_error(res, r.status, r.error);
    }
}

void mount_logical_variant_paths(PathTable& server, store::Store& store,
                                 const std::shared_ptr<const shop::OrderRuntime>& runtime) {
    const std::string base = "/api/admin/logical-variants/";
    server.Post(base + "extract-attrs", staff_path(store, runtime, extract));
    server.Post(base + "suggest-merge", staff_path(store, runtime, suggest));
    server.Post(base + "apply-merge", staff_path(store, runtime, apply));
    server.Post(base + "resolve-pending", staff_path(store, runtime, resolve));
}

}  // namespace lumora::api
