import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { toast } from '../../core/toast';
import {
  bodyOf,
  member,
  renderSection,
  scriptedFetch,
  variant,
  variantService,
} from './adminVariantsHarness';

vi.mock('../../core/toast', () => ({
  toast: { error: vi.fn(), message: vi.fn(), success: vi.fn(), dismiss: vi.fn() },
}));

const LIST = 'categories.listLogicalVariants';
const BULK = 'categories.bulkSetLogicalVariantDisplay';
const shownIds = () =>
  [...document.querySelectorAll('[data-lv-id]')].map((el) => Number(el.getAttribute('data-lv-id')));

// Two suppliers, three variants: 2 and 3 come from accsmarket.
const mixed = () => [
  variant(1, { labelEn: 'From BuyAccs', members: [member(100)] }),
  variant(2, { labelEn: 'Accs A', members: [member(200, { supplierCode: 'accsmarket' })] }),
  variant(3, { labelEn: 'Accs B', members: [member(300, { supplierCode: 'accsmarket' })] }),
];

describe('disable all', () => {
  async function filterToAccsMarket(service: ReturnType<typeof variantService>) {
    await renderSection(service);
    const select = await screen.findByLabelText('Supplier');
    await waitFor(() => expect(within(select).getAllByRole('option')).toHaveLength(3));
    expect(
      within(select)
        .getAllByRole('option')
        .map((o) => o.textContent),
    ).toEqual(['All suppliers (3)', 'BuyAccs (1)', 'AccsMarket (2)']);
    fireEvent.change(select, { target: { value: 'accsmarket' } });
    await waitFor(() => expect(shownIds()).toEqual([2, 3]));
  }

  it('with a supplier filter asks first naming the scope and count, then sends its code', async () => {
    const service = variantService(mixed());
    await filterToAccsMarket(service);
    expect(screen.getAllByText('· AccsMarket only')).toHaveLength(2);
    fireEvent.click(screen.getByRole('button', { name: 'Disable all' }));
    const dialog = await screen.findByRole('dialog', { name: 'Disable all?' });
    expect(dialog.textContent).toContain('unlists 2 variant(s) in "Aged · AccsMarket only"');
    expect(service.calls(BULK)).toEqual([]);
    fireEvent.click(within(dialog).getByRole('button', { name: 'Disable all' }));
    await waitFor(() =>
      expect(service.calls(BULK)).toEqual([
        { category: 'gmail', subcategory: 'Aged', enabled: false, supplierCode: 'accsmarket' },
      ]),
    );
    await waitFor(() => expect(toast.success).toHaveBeenCalledWith('Saved'));
    // Only that supplier's variants went off the storefront.
    expect(service.state.items.map((v) => v.enabled)).toEqual([true, false, false]);
  });

  it('sends nothing when the confirmation is cancelled', async () => {
    const service = variantService(mixed());
    await filterToAccsMarket(service);
    fireEvent.click(screen.getByRole('button', { name: 'Disable all' }));
    const dialog = await screen.findByRole('dialog');
    fireEvent.click(within(dialog).getByRole('button', { name: 'Cancel' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(service.calls(BULK)).toEqual([]);
  });

  it('sourcing for the whole subcategory asks with its count and leaves the code out', async () => {
    const service = variantService(mixed());
    await renderSection(service);
    await screen.findByText('Accs B');
    const bar = screen.getByText('Set all to').parentElement!;
    fireEvent.click(within(bar).getByRole('button', { name: 'Direct' }));
    const dialog = await screen.findByRole('dialog', { name: 'Change sourcing for all?' });
    expect(dialog.textContent).toContain('sourcing of 3 variant(s) in "Aged" to "Direct"');
    fireEvent.click(within(dialog).getByRole('button', { name: 'Direct' }));
    await waitFor(() =>
      expect(service.calls('categories.bulkSetLogicalVariantSourcing')).toEqual([
        { category: 'gmail', subcategory: 'Aged', mode: 'direct' },
      ]),
    );
  });
});

describe('list controls', () => {
  it('goes back to page 1 on any filter change and asks with trimmed search', async () => {
    const many = Array.from({ length: 25 }, (_, i) => variant(i + 1));
    const service = variantService(many);
    await renderSection(service);
    await screen.findByText('Page 1/2 · 25 total');
    fireEvent.click(screen.getByRole('button', { name: 'Next' }));
    await screen.findByText('Page 2/2 · 25 total');
    fireEvent.change(screen.getByRole('searchbox'), { target: { value: '  aged ' } });
    await waitFor(() =>
      expect(service.calls(LIST).at(-1)).toMatchObject({ page: 1, search: 'aged' }),
    );
    fireEvent.click(screen.getByRole('button', { name: 'Next' }));
    await waitFor(() => expect(service.calls(LIST).at(-1)).toMatchObject({ page: 2 }));
    fireEvent.click(screen.getByRole('button', { name: 'Merged 0' }));
    await waitFor(() =>
      expect(service.calls(LIST).at(-1)).toEqual({
        category: 'gmail',
        subcategory: 'Aged',
        page: 1,
        pageSize: 20,
        filter: 'merged',
        search: 'aged',
      }),
    );
  });

  it('asks for pending groupings only while there are some', async () => {
    const service = variantService([variant(1)]);
    await renderSection(service);
    await screen.findByText('Nothing pending');
    expect(service.calls('categories.listPendingLogicalVariants')).toEqual([]);
  });

  it('resolves a pending grouping into its target, then reloads', async () => {
    const pending = [
      {
        id: 9,
        members: [{ supplierCode: 'buyaccs', externalId: 5 }],
        labelEn: 'Pair',
        targetLvId: 4,
        targetLabel: 'Main',
        confidence: 0.5,
      },
    ];
    const service = variantService([variant(1)], pending);
    const fetchMock = scriptedFetch([{ body: {} }]);
    await renderSection(service);
    const item = (await screen.findByText('Pair')).closest('li')!;
    expect(item.textContent).toContain('→ merge into Main');
    expect(item.textContent).toContain('conf 0.50');
    const before = service.calls(LIST).length;
    fireEvent.click(within(item).getByRole('button', { name: '✅ Confirm' }));
    await waitFor(() => expect(toast.success).toHaveBeenCalledWith('Confirmed'));
    expect(String(fetchMock.mock.calls[0]![0])).toMatch(
      /\/api\/admin\/logical-variants\/resolve-pending$/,
    );
    expect(bodyOf(fetchMock, 0)).toEqual({ lvId: 9, action: 'confirm', targetLvId: 4 });
    await waitFor(() => expect(service.calls(LIST).length).toBeGreaterThan(before));
  });
});

describe('focus on a variant', () => {
  beforeEach(() => {
    Element.prototype.scrollIntoView = vi.fn();
  });
  afterEach(() => {
    delete (Element.prototype as Partial<Element>).scrollIntoView;
  });

  it('shows every supplier on one wide page, opens the variant and consumes the focus', async () => {
    const service = variantService(mixed());
    const view = await renderSection(service, { focusExternalId: 300 });
    await waitFor(() => expect(view.onFocusDone).toHaveBeenCalledTimes(1));
    expect(service.calls(LIST)[0]).toMatchObject({ page: 1, pageSize: 300 });
    expect(service.calls(LIST)[0]).not.toHaveProperty('supplierCode');
    const row = document.querySelector('[data-lv-id="3"]')!;
    expect(Element.prototype.scrollIntoView).toHaveBeenCalledWith({
      block: 'nearest',
      behavior: 'smooth',
    });
    expect(vi.mocked(Element.prototype.scrollIntoView).mock.contexts[0]).toBe(row);
    // Its members are open.
    expect(within(row as HTMLElement).getByText('#300')).toBeTruthy();
  });

  it('clears a focus on a variant that is no longer here, without scrolling', async () => {
    const service = variantService(mixed());
    const view = await renderSection(service, { focusExternalId: 999 });
    await waitFor(() => expect(view.onFocusDone).toHaveBeenCalledTimes(1));
    expect(Element.prototype.scrollIntoView).not.toHaveBeenCalled();
    expect(screen.queryByText('#100')).toBeNull();
  });

  it('drops the supplier filter to find a variant of another supplier', async () => {
    const service = variantService(mixed());
    const view = await renderSection(service, { focusLater: 100 });
    fireEvent.change(await screen.findByLabelText('Supplier'), {
      target: { value: 'accsmarket' },
    });
    await waitFor(() => expect(shownIds()).toEqual([2, 3]));
    fireEvent.click(screen.getByRole('button', { name: 'Focus later' }));
    await waitFor(() => expect(view.onFocusDone).toHaveBeenCalledTimes(1));
    expect(shownIds()).toContain(1);
    expect((screen.getByLabelText('Supplier') as HTMLSelectElement).value).toBe('');
    expect(
      within(document.querySelector<HTMLElement>('[data-lv-id="1"]')!).getByText('#100'),
    ).toBeTruthy();
  });
});
