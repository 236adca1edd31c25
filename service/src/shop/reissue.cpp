#include "shop/reissue.hpp"

#include <functional>
#include <string>
#include <vector>

#include "shop/mail.hpp"
#include "shop/mail_texts.hpp"
#include "shop/orders.hpp"
#include "shop/stock.hpp"

namespace lumora::shop {
namespace {

PlainAnswer failure(int status, const std::string& error) {
    return {status, {{"ok", false}, {"error", error}}};
}

std::string join_lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        if (!text.empty()) {
            text += '\n';
        }
        text += line;
    }
    return text;
}

// Runs `act` once per key: a kept answer is replayed, otherwise the answer
// and whatever `act` wrote commit together.
PlainAnswer once(store::Database& db, const StaffAction& action, const std::string& fingerprint,
                 std::int64_t now, const std::function<PlainAnswer()>& act) {
    const std::string scope = "staff:" + std::to_string(action.admin_id);
    store::Transaction tx(db);
    if (const std::optional<KeptAnswer> kept = kept_answer(db, scope, action.idempotency_key)) {
        return replay(*kept, fingerprint);
    }
    PlainAnswer answer = act();
    keep_answer(db, scope, action.idempotency_key, {fingerprint, answer.status, answer.body.dump()},
                now);
    tx.commit();
    return answer;
}

struct Record {
    std::int64_t order_ref = 0;
    bool delivered = false;
    std::int64_t num = 0;
    std::string_view source;
    std::string error;
    std::string kami;
};

void write_record(store::Database& db, const StaffAction& action, const ReissueRequest& request,
                  const Record& record, std::int64_t now) {
    store::Statement insert = db.prepare(
        "INSERT INTO order_reissues (order_ref, status, num, source, operator, note, error,"
        " kami, created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
    insert.bind_int(1, record.order_ref)
        .bind_text(2, record.delivered ? "delivered" : "failed")
        .bind_int(3, record.num)
        .bind_text(4, record.source)
        .bind_text(5, action.operator_email);
    if (request.note) {
        insert.bind_text(6, *request.note);
    } else {
        insert.bind_null(6);
    }
    if (record.delivered) {
        insert.bind_null(7);
    } else {
        insert.bind_text(7, record.error);
    }
    insert.bind_text(8, record.kami).bind_int(9, now).run();
}

// The order's own delivery mail, carrying other lines.
void mail_lines(store::Database& db, const Order& order, std::int64_t num, const std::string& kami,
                std::int64_t now) {
    Order copy = order;
    copy.num = num;
    copy.kami = kami;
    enqueue_mail(db, delivery_mail(copy), now);
}

PlainAnswer reissue_found(store::Database& db, const StaffAction& action,
                          const ReissueRequest& request, const Order& order, std::int64_t now) {
    if (order.status != kPaid) {
        return failure(409, "订单尚未付款，不能补发");
    }
    const PoolRef pool{order.product_id, order.variant_id};
    const bool accounts = order.variant_id.has_value();
    Record record;
    record.order_ref = order.row_id;
    record.num = request.num;
    record.source = accounts ? "accs_stock" : "kami_pool";
    if (std::optional<std::vector<std::string>> lines =
            take_stock(db, pool, request.num, order.row_id)) {
        record.delivered = true;
        record.kami = join_lines(*lines);
        write_record(db, action, request, record, now);
        mail_lines(db, order, request.num, record.kami, now);
        return {200, {{"ok", true}}};
    }
    const std::string wanted = "需要 " + std::to_string(request.num) + " 个，库存仅剩 " +
                               std::to_string(available_stock(db, pool)) + " 个";
    if (accounts) {
        record.source = "accs_direct";
        record.error =
            "本地库存不足（" + wanted + "），演示服务无法向供应商实时采购账号，请补充库存后重试";
    } else {
        record.error = "卡密库存不足（" + wanted + "），请补充库存后重试";
    }
    write_record(db, action, request, record, now);
    return failure(409, record.error);
}

}  // namespace

PlainAnswer reissue_order(store::Database& db, const StaffAction& action,
                          const ReissueRequest& request, std::int64_t now) {
    const std::string fingerprint = "reissue\n" + request.order_id + "\n" +
                                    std::to_string(request.num) + "\n" + request.note.value_or("");
    return once(db, action, fingerprint, now, [&]() -> PlainAnswer {
        const std::optional<Order> order = find_order(db, request.order_id);
        if (!order) {
            return failure(404, "订单不存在");
        }
        return reissue_found(db, action, request, *order, now);
    });
}

PlainAnswer resend_delivery(store::Database& db, const StaffAction& action,
                            std::string_view order_id, std::int64_t now) {
    const std::string fingerprint = "resend\n" + std::string(order_id);
    return once(db, action, fingerprint, now, [&]() -> PlainAnswer {
        const std::optional<Order> order = find_order(db, order_id);
        if (!order) {
            return failure(404, "订单不存在");
        }
        store::Statement latest = db.prepare(
            "SELECT num, kami FROM order_reissues"
            " WHERE order_ref = ?1 AND status = 'delivered' ORDER BY id DESC LIMIT 1");
        latest.bind_int(1, order->row_id);
        if (latest.step()) {
            mail_lines(db, *order, latest.column_int(0), latest.column_text(1), now);
            return {200, {{"ok", true}, {"mode", "reissue"}}};
        }
        if (order->fulfill_status != "delivered" || order->kami.empty()) {
            return failure(409, "该订单还没有发出过卡密，无法重发");
        }
        enqueue_mail(db, delivery_mail(*order), now);
        return {200, {{"ok", true}, {"mode", "original"}}};
    });
}

}  // namespace lumora::shop
