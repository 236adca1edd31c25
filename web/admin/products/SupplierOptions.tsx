import type { Supplier } from '../../core/rpc/contract/suppliers';

/** One option per supplier, after whatever fixed entries the select starts with. */
export function SupplierOptions({ suppliers }: { suppliers: readonly Supplier[] }) {
  return suppliers.map((s) => (
    <option key={s.id} value={s.id}>
      {s.name}
    </option>
  ));
}
