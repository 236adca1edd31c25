import { Dialog } from 'radix-ui';
import { useEffect, useState } from 'react';
import { adminFetch } from '../rpc/adminFetch';
import { inputClass, secondaryButtonClass } from '../ui/styles';

interface TreeCategory {
  id: number | string;
  name: string;
  alias?: string | null;
  subcategories?: Array<{ id: number | string; name: string }>;
}

type Load =
  | { state: 'loading' }
  | { state: 'failed'; message: string }
  | { state: 'ready'; categories: TreeCategory[] };

// The supplier-tree picker speaks Chinese only: it is a tool for the staff who map BuyAccs.
const TITLE = '🌳 buy-accs 分类树';
const NOT_CONFIGURED = '未配置 BUYACCS_API_KEY';
const SEARCH = '搜索大类(如 telegram)…';
const BACK = '‹ 返回大类';
const NO_SUBS = '该大类无子分类 —— buy-accs 侧此类商品不按子分类细分,可映射整个大类。';
const WHOLE = '选整个大类';

async function loadTree(): Promise<Load> {
  try {
    const response = await adminFetch('/api/buyaccs/categories');
    const reply = (await response.json().catch(() => ({}))) as {
      configured?: boolean;
      error?: string;
      categories?: TreeCategory[];
    };
    if (reply.configured === false) return { state: 'failed', message: NOT_CONFIGURED };
    if (reply.error) return { state: 'failed', message: reply.error };
    if (!response.ok) return { state: 'failed', message: `HTTP ${response.status}` };
    return { state: 'ready', categories: reply.categories ?? [] };
  } catch (error) {
    return { state: 'failed', message: error instanceof Error ? error.message : String(error) };
  }
}

export function BuyaccsTreePicker(props: { onPick: (value: string) => void; onClose: () => void }) {
  const [load, setLoad] = useState<Load>({ state: 'loading' });
  const [query, setQuery] = useState('');
  const [chosen, setChosen] = useState<TreeCategory | null>(null);

  useEffect(() => {
    let live = true;
    void loadTree().then((result) => live && setLoad(result));
    return () => {
      live = false;
    };
  }, []);

  const pick = (value: string) => {
    props.onPick(value);
    props.onClose();
  };
  const needle = query.trim().toLowerCase();
  const shown =
    load.state === 'ready'
      ? load.categories.filter(
          (c) =>
            c.name.toLowerCase().includes(needle) || (c.alias ?? '').toLowerCase().includes(needle),
        )
      : [];
  const row =
    'flex w-full items-center justify-between gap-2 rounded-md px-2 py-1.5 text-left text-sm hover:bg-black/5 focus-visible:outline-2 focus-visible:outline-[var(--accent)] dark:hover:bg-white/10';

  return (
    <Dialog.Root open onOpenChange={(open) => !open && props.onClose()}>
      <Dialog.Portal>
        <Dialog.Overlay className="fixed inset-0 z-[90] bg-black/50" />
        <Dialog.Content
          aria-describedby={undefined}
          className="fixed top-1/2 left-1/2 z-[90] flex max-h-[80vh] w-[min(92vw,480px)] -translate-x-1/2 -translate-y-1/2 flex-col rounded-xl border border-[var(--border)] bg-[var(--surface)] p-4 text-[var(--foreground)] shadow-xl"
        >
          <div className="flex items-center justify-between">
            <Dialog.Title className="text-base font-semibold">{TITLE}</Dialog.Title>
            <Dialog.Close aria-label="关闭" className={`${secondaryButtonClass} h-8 px-2`}>
              ✕
            </Dialog.Close>
          </div>
          <div className="mt-3 min-h-0 flex-1 space-y-2 overflow-y-auto">
            {load.state === 'loading' &&
              Array.from({ length: 5 }, (_, i) => (
                <div
                  key={i}
                  aria-busy="true"
                  className="h-8 animate-pulse rounded bg-black/5 dark:bg-white/10"
                />
              ))}
            {load.state === 'failed' && (
              <p role="alert" className="text-sm text-red-700 dark:text-red-400">
                {load.message}
              </p>
            )}
            {load.state === 'ready' && !chosen && (
              <>
                <input
                  aria-label={SEARCH}
                  placeholder={SEARCH}
                  value={query}
                  onChange={(event) => setQuery(event.target.value)}
                  className={inputClass}
                />
                {shown.map((category) => (
                  <button
                    key={category.id}
                    type="button"
                    className={row}
                    onClick={() => setChosen(category)}
                  >
                    <span>
                      {category.name}
                      {category.alias ? (
                        <span className="ml-2 text-xs text-[var(--muted)]">{category.alias}</span>
                      ) : null}
                    </span>
                    <span className="text-xs text-[var(--muted)]">
                      {`${category.subcategories?.length ?? 0} 子分类 ›`}
                    </span>
                  </button>
                ))}
              </>
            )}
            {load.state === 'ready' && chosen && (
              <>
                <button
                  type="button"
                  className={`${secondaryButtonClass} h-8 px-3`}
                  onClick={() => setChosen(null)}
                >
                  {BACK}
                </button>
                <p className="text-sm font-medium">{chosen.name}</p>
                {chosen.subcategories?.length ? (
                  chosen.subcategories.map((sub) => (
                    <button
                      key={sub.id}
                      type="button"
                      className={row}
                      onClick={() => pick(`${chosen.id}:${sub.id}`)}
                    >
                      <span>{sub.name}</span>
                      <span className="text-xs text-[var(--muted)]">{`${chosen.id}:${sub.id}`}</span>
                    </button>
                  ))
                ) : (
                  <>
                    <p className="text-sm text-[var(--muted)]">{NO_SUBS}</p>
                    <button
                      type="button"
                      className={secondaryButtonClass}
                      onClick={() => pick(String(chosen.id))}
                    >
                      {WHOLE}
                    </button>
                  </>
                )}
              </>
            )}
          </div>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
