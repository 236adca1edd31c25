import { useState } from 'react';
import { vi } from 'vitest';
import { LogicalVariantsSection } from '../../admin/catalogue/variants/LogicalVariantsSection';
import type {
  AdminCategory,
  AdminSubcategory,
  LogicalVariant,
  LogicalVariantListInput,
  LogicalVariantMember,
  PendingLogicalVariant,
} from '../../core/rpc/contract/categories';
import type { Supplier } from '../../core/rpc/contract/suppliers';
import { fakeAdminClient, renderAdmin } from './adminHarness';

export const member = (
  externalId: number,
  over: Partial<LogicalVariantMember> = {},
): LogicalVariantMember => ({
  externalId,
  supplierCode: 'buyaccs',
  title: `Item ${externalId}`,
  titleZh: null,
  cost: 2,
  localPool: 1,
  directStock: 0,
  soldOut: false,
  enabled: true,
  locked: false,
  ...over,
});

export const variant = (id: number, over: Partial<LogicalVariant> = {}): LogicalVariant => {
  const members = over.members ?? [member(id * 100)];
  return {
    id,
    enabled: true,
    labelZh: null,
    labelEn: null,
    descZh: null,
    descEn: null,
    sortOrder: 0,
    sourcingMode: null,
    pricingMode: 'max',
    manualCost: null,
    priceCost: 2,
    minCost: 2,
    maxCost: 2,
    stockPool: 3,
    stockDirect: 0,
    memberCount: members.length,
    members,
    status: null,
    ...over,
  };
};

export const suppliers: Supplier[] = [
  { id: 1, name: 'BuyAccs', code: 'buyaccs' },
  { id: 2, name: 'AccsMarket', code: 'accsmarket' },
];

const subcategory: AdminSubcategory = {
  id: 7,
  category_id: 3,
  code: 'Aged',
  label_zh: '老号',
  label_en: 'Aged',
  icon: null,
  sort_order: 0,
  enabled: true,
  auto_restock: false,
  restock_threshold: 0,
  restock_qty: 0,
  sourcing_mode: 'pool',
  supplier_links: [],
};

const category: AdminCategory = {
  id: 3,
  code: 'gmail',
  label_zh: '谷歌邮箱',
  label_en: 'Gmail',
  icon: '',
  sort_order: 0,
  enabled: true,
  subcategories: [subcategory],
};

type Input = Record<string, unknown>;

/**
 * A service holding one subcategory's variants. Display changes are applied to them, so a reload
 * shows what was saved; `refuse` makes a procedure fail with the given error.
 */
export function variantService(items: LogicalVariant[], pending: PendingLogicalVariant[] = []) {
  const state = { items: items.map((item) => structuredClone(item)) };
  const refuse = new Map<string, Error>();
  const supplierOf = (v: LogicalVariant, code: string) =>
    v.members.some((m) => m.supplierCode === code);
  const client = fakeAdminClient((path, raw) => {
    const input = (raw ?? {}) as Input;
    const refusal = refuse.get(path);
    if (refusal) return refusal;
    switch (path) {
      case 'categories.listLogicalVariants': {
        const { supplierCode, page = 1, pageSize } = input as unknown as LogicalVariantListInput;
        const shown = state.items.filter((v) => !supplierCode || supplierOf(v, supplierCode));
        const codes = [
          ...new Set(state.items.flatMap((v) => v.members.map((m) => m.supplierCode))),
        ];
        return {
          items: shown.slice((page - 1) * pageSize, page * pageSize),
          total: shown.length,
          counts: {
            all: state.items.length,
            merged: state.items.filter((v) => v.memberCount > 1).length,
            single: state.items.filter((v) => v.memberCount === 1).length,
            pending: pending.length,
          },
          supplierFacets: codes.map((code) => ({
            code,
            count: state.items.filter((v) => supplierOf(v, code)).length,
          })),
        };
      }
      case 'categories.setLogicalVariantDisplay': {
        const target = state.items.find((v) => v.id === input.id);
        if (target) Object.assign(target, { ...input, id: target.id });
        return null;
      }
      case 'categories.bulkSetLogicalVariantDisplay':
        for (const v of state.items) {
          const code = input.supplierCode as string | undefined;
          if (!code || supplierOf(v, code)) v.enabled = input.enabled as boolean;
        }
        return null;
      case 'categories.listPendingLogicalVariants':
        return { items: pending };
      default:
        return null;
    }
  });
  const calls = (path: string) =>
    client.query.mock.calls.filter(([p]) => p === path).map(([, input]) => input as Input);
  return { client, state, refuse, calls };
}

interface HostProps {
  initialFocus: number | null;
  /** Shown as a "Focus later" button that asks for this variant, as the catalogue would. */
  focusLater?: number;
  onFocusDone: () => void;
  onMoveVariant: (v: { externalId: number; lvId: number; memberCount: number }) => void;
}

// Holds the focus request the way the catalogue panel does: set by a request, cleared when the
// section reports it done.
function SectionHost({ initialFocus, focusLater, onFocusDone, onMoveVariant }: HostProps) {
  const [focus, setFocus] = useState(initialFocus);
  return (
    <>
      {focusLater != null && (
        <button type="button" onClick={() => setFocus(focusLater)}>
          Focus later
        </button>
      )}
      <LogicalVariantsSection
        category={category}
        subcategory={subcategory}
        suppliers={suppliers}
        focusExternalId={focus}
        onFocusDone={() => {
          onFocusDone();
          setFocus(null);
        }}
        onMoveVariant={onMoveVariant}
      />
    </>
  );
}

export async function renderSection(
  service: ReturnType<typeof variantService>,
  props: { focusExternalId?: number; focusLater?: number } = {},
) {
  const onFocusDone = vi.fn();
  const onMoveVariant = vi.fn();
  const view = await renderAdmin(
    <SectionHost
      initialFocus={props.focusExternalId ?? null}
      focusLater={props.focusLater}
      onFocusDone={onFocusDone}
      onMoveVariant={onMoveVariant}
    />,
    { client: service.client, locale: 'en' },
  );
  return { ...view, onFocusDone, onMoveVariant };
}

type FetchAnswer = { status?: number; body: unknown };

/** A fetch that hands out the given answers in order, repeating the last; text is parsed. */
export function scriptedFetch(answers: FetchAnswer[]) {
  let at = 0;
  const fetchMock = vi.fn(async (_input: RequestInfo | URL, _init?: RequestInit) => {
    const { status = 200, body } = answers[Math.min(at++, answers.length - 1)]!;
    return {
      ok: status >= 200 && status < 300,
      status,
      json: async () => (typeof body === 'string' ? JSON.parse(body) : body),
    } as Response;
  });
  vi.stubGlobal('fetch', fetchMock);
  return fetchMock;
}

export const bodyOf = (fetchMock: ReturnType<typeof scriptedFetch>, call: number) =>
  JSON.parse(String(fetchMock.mock.calls[call]![1]?.body)) as Input;
