/** What a panel shows until its screen exists. */
export function PanelPlaceholder({ name }: { name: string }) {
  return (
    <section data-screen="admin-panel-placeholder" className="py-10 text-center">
      <h2 className="text-lg font-semibold">「{name}」</h2>
      <p className="mt-2 text-sm text-[var(--muted)]">面板迁移中…</p>
    </section>
  );
}
