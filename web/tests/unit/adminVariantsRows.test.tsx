import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { toast } from '../../core/toast';
import { rpcFailure } from './adminHarness';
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

const SAVE = 'categories.setLogicalVariantDisplay';
const row = (id: number) => document.querySelector<HTMLElement>(`[data-lv-id="${id}"]`)!;
const findRow = async (id: number) => {
  await waitFor(() => expect(row(id)).not.toBeNull());
  return row(id);
};

describe('pricing chip', () => {
  it('walks max → min → median → manual → max, saving only the mode each time', async () => {
    const service = variantService([variant(1, { labelEn: 'Aged Gmail', priceCost: 2.5 })]);
    await renderSection(service);
    await screen.findByText('Aged Gmail');
    for (const mode of ['min', 'median', 'manual', 'max']) {
      fireEvent.click(within(row(1)).getByRole('button', { name: /▾$/ }));
      await waitFor(() => expect(toast.success).toHaveBeenCalledWith(`Pricing mode → ${mode}`));
      await waitFor(() =>
        expect(within(row(1)).getByRole('button', { name: `$2.5 ${mode} ▾` })).toBeTruthy(),
      );
    }
    expect(service.calls(SAVE)).toEqual([
      { id: 1, pricingMode: 'min' },
      { id: 1, pricingMode: 'median' },
      { id: 1, pricingMode: 'manual' },
      { id: 1, pricingMode: 'max' },
    ]);
  });

  it('goes back to the old mode when the save fails', async () => {
    const service = variantService([variant(1, { pricingMode: 'median' })]);
    service.refuse.set(SAVE, rpcFailure('BAD_REQUEST', 'mode refused'));
    await renderSection(service);
    fireEvent.click(await screen.findByRole('button', { name: '$2 median ▾' }));
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith('mode refused'));
    expect(within(row(1)).getByRole('button', { name: '$2 median ▾' })).toBeTruthy();
  });
});

describe('listing switch', () => {
  it.each([
    [true, 'Disabled'],
    [false, 'Enabled'],
  ])('saves only the flag when it was %s', async (enabled, text) => {
    const service = variantService([variant(1, { enabled })]);
    await renderSection(service);
    const toggle = await screen.findByRole('switch', { name: /^Listed: / });
    fireEvent.click(toggle);
    await waitFor(() => expect(toast.success).toHaveBeenCalledWith(text));
    expect(service.calls(SAVE)).toEqual([{ id: 1, enabled: !enabled }]);
    await waitFor(() => expect(toggle.getAttribute('aria-checked')).toBe(String(!enabled)));
  });

  it('flips back when the service refuses, with the fallback text when it gives none', async () => {
    const service = variantService([variant(1)]);
    service.refuse.set(SAVE, rpcFailure('INTERNAL_SERVER_ERROR', ''));
    await renderSection(service);
    const toggle = await screen.findByRole('switch', { name: /^Listed: / });
    fireEvent.click(toggle);
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith('Operation failed'));
    expect(toggle.getAttribute('aria-checked')).toBe('true');
  });
});

describe('editor', () => {
  async function openEditor(service: ReturnType<typeof variantService>) {
    await renderSection(service);
    fireEvent.click(await within(await findRow(1)).findByRole('button', { name: 'Edit' }));
  }

  it('never sends the manual cost outside the manual mode', async () => {
    const service = variantService([variant(1, { pricingMode: 'max', manualCost: 4 })]);
    await openEditor(service);
    expect(screen.queryByLabelText('Manual cost basis (USD)')).toBeNull();
    fireEvent.change(screen.getByLabelText('English name'), { target: { value: 'Renamed' } });
    fireEvent.change(screen.getByLabelText('Sort order'), { target: { value: '7.9' } });
    fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    await waitFor(() => expect(toast.success).toHaveBeenCalledWith('Saved'));
    expect(service.calls(SAVE)).toEqual([
      {
        id: 1,
        enabled: true,
        sortOrder: 7,
        labelZh: '',
        labelEn: 'Renamed',
        descZh: '',
        descEn: '',
      },
    ]);
    // Saving closes the editor.
    await waitFor(() => expect(screen.queryByRole('button', { name: 'Save' })).toBeNull());
  });

  it.each([
    ['12.5', 12.5],
    ['-3', 0],
    ['', undefined],
  ])('in manual mode sends the cost typed as %j', async (typed, sent) => {
    const service = variantService([variant(1, { pricingMode: 'manual' })]);
    await openEditor(service);
    const cost = screen.getByLabelText('Manual cost basis (USD)');
    expect(cost.getAttribute('placeholder')).toBe('0.00');
    fireEvent.change(cost, { target: { value: typed } });
    fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    await waitFor(() => expect(service.calls(SAVE)).toHaveLength(1));
    expect(service.calls(SAVE)[0]!.manualCost).toBe(sent);
    expect('manualCost' in service.calls(SAVE)[0]!).toBe(sent !== undefined);
  });
});

describe('row', () => {
  it('marks a variant sold out when every member is disabled, whatever its stock', async () => {
    const members = [member(11, { enabled: false }), member(12, { enabled: false })];
    const service = variantService([variant(1, { stockPool: 8, stockDirect: 2, members })]);
    await renderSection(service);
    await waitFor(() =>
      expect(within(row(1)).getByTestId('lv-stock').textContent).toBe(
        'Local 8 · Direct 2Sold out · $2',
      ),
    );
  });

  it('hands the move dialog the primary member, the variant and its size', async () => {
    const service = variantService([variant(5, { members: [member(51), member(52)] })]);
    const view = await renderSection(service);
    fireEvent.click(await within(await findRow(5)).findByRole('button', { name: '→ Move in…' }));
    expect(view.onMoveVariant).toHaveBeenCalledWith({ externalId: 51, lvId: 5, memberCount: 2 });
    expect(row(5).getAttribute('data-drag-id')).toBe('51');
    expect(
      within(row(5))
        .getByRole('button', { name: /Drag to move/ })
        .hasAttribute('data-drag-grip'),
    ).toBe(true);
  });
});

describe('members', () => {
  const REMOVE = 'categories.removeMemberFromLv';

  it('asks before removing the last member, and removes nothing on cancel', async () => {
    const service = variantService([variant(1, { labelEn: 'Lonely', members: [member(77)] })]);
    await renderSection(service);
    fireEvent.click(await screen.findByRole('button', { name: /Show members/ }));
    fireEvent.click(within(row(1)).getByRole('button', { name: 'Remove' }));
    let dialog = await screen.findByRole('dialog', { name: 'Remove the last member?' });
    expect(dialog.textContent).toContain('"Lonely" has only this member (#77)');
    fireEvent.click(within(dialog).getByRole('button', { name: 'Cancel' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(service.calls(REMOVE)).toEqual([]);

    fireEvent.click(within(row(1)).getByRole('button', { name: 'Remove' }));
    dialog = await screen.findByRole('dialog');
    fireEvent.click(within(dialog).getByRole('button', { name: 'Remove' }));
    await waitFor(() => expect(service.calls(REMOVE)).toEqual([{ externalId: 77 }]));
    expect(toast.success).toHaveBeenCalledWith('Member removed');
  });

  it('removes one of several members at once, and sets and locks by member id', async () => {
    const members = [member(1), member(2, { locked: true })];
    const service = variantService([variant(1, { members })]);
    await renderSection(service);
    fireEvent.click(await screen.findByRole('button', { name: /Show members/ }));
    const second = within(row(1)).getAllByRole('listitem')[1]!;
    expect(second.textContent).toMatch(/^P2BuyAccs#2/);
    fireEvent.click(within(second).getByRole('button', { name: 'Set as primary' }));
    fireEvent.click(within(second).getByRole('button', { name: 'Unlock' }));
    fireEvent.click(within(second).getByRole('button', { name: 'Remove' }));
    await waitFor(() => expect(service.calls(REMOVE)).toEqual([{ externalId: 2 }]));
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(service.calls('categories.setMemberPrimary')).toEqual([{ externalId: 2 }]);
    expect(service.calls('categories.setMemberLocked')).toEqual([{ externalId: 2, locked: false }]);
  });
});

describe('stock refresh of an accsmarket member', () => {
  it.each([
    [200, { stock: 12 }, 'success', 'Direct stock updated: 12'],
    [200, {}, 'success', 'Direct stock updated: 0'],
    [200, { degraded: true, stock: 3 }, 'error', 'Operation failed'],
    [200, { degraded: true, error: 'supplier slow' }, 'error', 'supplier slow'],
    [502, { error: 'upstream down' }, 'error', 'upstream down'],
    [500, 'not json', 'error', 'Operation failed'],
  ] as const)('status %i answering %j toasts %s %j', async (status, body, kind, text) => {
    const fetchMock = scriptedFetch([{ status, body }]);
    const members = [member(61, { supplierCode: 'accsmarket' }), member(62)];
    const service = variantService([variant(6, { members })]);
    await renderSection(service);
    fireEvent.click(await screen.findByRole('button', { name: /Show members/ }));
    const before = service.calls('categories.listLogicalVariants').length;
    // Only the accsmarket member can be refreshed.
    fireEvent.click(within(row(6)).getByRole('button', { name: 'Refresh stock' }));
    await waitFor(() => expect(toast[kind]).toHaveBeenCalledWith(text));
    expect(String(fetchMock.mock.calls[0]![0])).toMatch(/\/api\/accsmarket\/products\/partners$/);
    expect(bodyOf(fetchMock, 0)).toEqual({ productId: 61 });
    // The list reloads whatever the answer.
    await waitFor(() =>
      expect(service.calls('categories.listLogicalVariants').length).toBeGreaterThan(before),
    );
  });
});
