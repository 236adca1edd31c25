// Supplier mappings of subcategories: one per supplier, naming the
// supplier's own category id when known.
#include <string>

#include "shop/catalogue_admin.hpp"

namespace lumora::shop {

// The upsert is keyed on (subcategory, supplier), so a subcategory keeps one mapping per supplier.
// A repeated call replaces the external id and the enabled flag.
void set_supplier_link(store::Database& db, std::int64_t subcategory_id, std::int64_t supplier_id,
                       const std::optional<std::string>& external_cat_id, bool enabled) {
    store::Transaction tx(db);
    require_subcategory(db, subcategory_id);
    store::Statement supplier = db.prepare("SELECT 1 FROM suppliers WHERE id = ?1");
    supplier.bind_int(1, supplier_id);
    if (!supplier.step()) {
        refuse_catalogue(CatalogueRefused::Kind::NotFound,
                         "供应商不存在：" + std::to_string(supplier_id));
    }
    store::Statement upsert = db.prepare(
        "INSERT INTO supplier_links (subcategory_id, supplier_id, external_cat_id, enabled)"
        " VALUES (?1, ?2, ?3, ?4) ON CONFLICT (subcategory_id, supplier_id)"
        " DO UPDATE SET external_cat_id = excluded.external_cat_id, enabled = excluded.enabled");
    upsert.bind_int(1, subcategory_id).bind_int(2, supplier_id);
    // An absent external id is stored as NULL, not as empty text.
    external_cat_id ? upsert.bind_text(3, *external_cat_id) : upsert.bind_null(3);
    upsert.bind_int(4, enabled ? 1 : 0).run();
    tx.commit();
}

void remove_supplier_link(store::Database& db, std::int64_t id) {
    store::Transaction tx(db);
    db.prepare("DELETE FROM supplier_links WHERE id = ?1").bind_int(1, id).run();
    // changes() counts the rows removed by the DELETE just run. Zero means no mapping had that id,
    // and the caller is refused.
    if (db.changes() == 0) {
        refuse_catalogue(CatalogueRefused::Kind::NotFound,
                         "供应商映射不存在：" + std::to_string(id));
    }
    tx.commit();
}

}  // namespace lumora::shop
