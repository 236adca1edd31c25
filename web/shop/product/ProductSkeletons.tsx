function Block({ className }: { className: string }) {
  return <div className={`animate-pulse rounded-lg bg-border/70 ${className}`} />;
}

/** The form card while a product loads: dark head, then the fields. */
export function FormCardSkeleton() {
  return (
    <div aria-hidden="true" data-testid="form-skeleton" className="flex flex-col gap-4">
      <div className="flex flex-col items-center gap-4 rounded-2xl bg-[#0c1a14] px-5 py-6">
        <div className="size-44 animate-pulse rounded-3xl bg-white/10" />
        <div className="h-5 w-40 animate-pulse rounded-full bg-white/10" />
        <div className="h-7 w-56 animate-pulse rounded-lg bg-white/10" />
      </div>
      <div className="flex flex-col gap-4 rounded-2xl border border-border bg-surface p-5">
        <Block className="h-11" />
        <Block className="h-11" />
        <Block className="h-11" />
        <Block className="h-12" />
      </div>
    </div>
  );
}

/** The narrow single card shown while a standard product loads. */
export function NarrowSkeleton() {
  return (
    <div data-testid="narrow-skeleton" className="mx-auto w-full max-w-xl">
      <FormCardSkeleton />
    </div>
  );
}

/** The wide two-column layout shown before the kind of product is known. */
export function WideSkeleton() {
  return (
    <div aria-hidden="true" data-testid="wide-skeleton" className="grid gap-6 lg:grid-cols-12">
      <div className="flex flex-col gap-3 rounded-2xl border border-border bg-surface p-5 lg:col-span-7">
        <Block className="h-6 w-40" />
        <Block className="h-4" />
        <Block className="h-4" />
        <Block className="h-4 w-2/3" />
        <Block className="h-40" />
      </div>
      <div className="lg:col-span-5">
        <FormCardSkeleton />
      </div>
    </div>
  );
}
