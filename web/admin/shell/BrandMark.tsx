/** The dark monogram badge and the console's title, as the sign-in card and the header show it. */
export function BrandMark({ as: Title = 'span' }: { as?: 'h1' | 'span' }) {
  return (
    <span className="flex items-center gap-2.5">
      <span
        aria-hidden
        className="grid h-9 w-9 shrink-0 place-items-center rounded-lg bg-slate-900 text-sm font-extrabold tracking-tight text-white dark:bg-slate-100 dark:text-slate-900"
      >
        VT
      </span>
      <Title className="text-base font-semibold tracking-tight">万特利 · 后台</Title>
    </span>
  );
}
