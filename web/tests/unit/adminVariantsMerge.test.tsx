import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { toast } from '../../core/toast';
import {
  bodyOf,
  renderSection,
  scriptedFetch,
  variant,
  variantService,
} from './adminVariantsHarness';

vi.mock('../../core/toast', () => ({
  toast: { error: vi.fn(), message: vi.fn(), success: vi.fn(), dismiss: vi.fn() },
}));

async function openPanel() {
  const service = variantService([variant(1)]);
  await renderSection(service);
  fireEvent.click(await screen.findByRole('button', { name: '✦ AI merge' }));
  return service;
}

const EXTRACT = '① Extract attributes';
const progressText = () =>
  within(screen.getByRole('region', { name: /^AI merge suggestions/ })).getByRole('status')
    .textContent;

describe('attribute extraction', () => {
  it.each([
    [
      'stops on a batch that processed nothing, though some remain',
      [
        { ok: 40, remaining: 60, processed: 40 },
        { ok: 0, remaining: 60, processed: 0 },
      ],
      2,
      'Done 40 · remaining 60',
    ],
    ['stops when processed is absent', [{ ok: 5, remaining: 10 }], 1, 'Done 5 · remaining 10'],
    [
      'runs until nothing remains, adding up each batch',
      [
        { ok: 40, remaining: 35, processed: 40 },
        { ok: 35, remaining: 0, processed: 35 },
      ],
      2,
      'Done 75 · remaining 0',
    ],
  ])('%s', async (_case, batches, posts, progress) => {
    const fetchMock = scriptedFetch(batches.map((body) => ({ body })));
    await openPanel();
    fireEvent.click(screen.getByRole('button', { name: EXTRACT }));
    await waitFor(() =>
      expect(toast.success).toHaveBeenCalledWith('Attribute extraction finished'),
    );
    expect(fetchMock).toHaveBeenCalledTimes(posts);
    expect(String(fetchMock.mock.calls[0]![0])).toMatch(
      /\/api\/admin\/logical-variants\/extract-attrs$/,
    );
    expect(bodyOf(fetchMock, 0)).toEqual({ category: 'gmail', subcategory: 'Aged', limit: 40 });
    expect(progressText()).toBe(progress);
    expect(screen.getByRole('button', { name: EXTRACT })).toBeTruthy();
  });

  it('Stop ends the loop after the batch in flight', async () => {
    let release!: () => void;
    const fetchMock = vi.fn(async () => {
      await new Promise<void>((resolve) => (release = resolve));
      return {
        ok: true,
        status: 200,
        json: async () => ({ ok: 40, remaining: 500, processed: 40 }),
      } as Response;
    });
    vi.stubGlobal('fetch', fetchMock);
    await openPanel();
    fireEvent.click(screen.getByRole('button', { name: EXTRACT }));
    await waitFor(() => expect(fetchMock).toHaveBeenCalledTimes(1));
    fireEvent.click(screen.getByRole('button', { name: 'Stop' }));
    release();
    await waitFor(() =>
      expect(toast.success).toHaveBeenCalledWith('Attribute extraction finished'),
    );
    expect(fetchMock).toHaveBeenCalledTimes(1);
    expect(progressText()).toBe('Done 40 · remaining 500');
  });

  it('a refused batch toasts the service text and ends the loop', async () => {
    const fetchMock = scriptedFetch([{ status: 503, body: { error: 'model unavailable' } }]);
    await openPanel();
    fireEvent.click(screen.getByRole('button', { name: EXTRACT }));
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith('model unavailable'));
    expect(fetchMock).toHaveBeenCalledTimes(1);
    expect(toast.success).not.toHaveBeenCalled();
  });
});

describe('merge suggestions', () => {
  const groups = [
    {
      groupingKey: 'low',
      label: 'Almost',
      confidence: 0.79,
      members: [
        { supplierCode: 'buyaccs', externalId: 1, cost: 1 },
        { supplierCode: 'accsmarket', externalId: 2, cost: 1.2 },
      ],
    },
    {
      groupingKey: 'high',
      confidence: 0.8,
      members: [
        { supplierCode: 'buyaccs', externalId: 3, cost: 2 },
        { supplierCode: 'accsmarket', externalId: 4, cost: 2.5 },
        { supplierCode: 'buyaccs', externalId: 5, cost: 3 },
      ],
    },
  ];

  it('applies only the groups at 0.8 or above, after confirming their number and items', async () => {
    const fetchMock = scriptedFetch([{ body: { groups } }, { body: { applied: 1 } }]);
    await openPanel();
    fireEvent.click(screen.getByRole('button', { name: '② Suggest by name' }));
    await screen.findByText('✦ high');
    expect(bodyOf(fetchMock, 0)).toEqual({ category: 'gmail', subcategory: 'Aged', mode: 'label' });
    expect(screen.getByText('✦ Almost').parentElement!.textContent).toContain('conf 0.79');
    expect(screen.getByText('accsmarket #4 $2.5')).toBeTruthy();

    fireEvent.click(screen.getByRole('button', { name: 'Apply high-confidence (1)' }));
    const dialog = await screen.findByRole('dialog', { name: 'Apply merges?' });
    expect(dialog.textContent).toContain('merges 1 group(s) with 3 item(s)');
    expect(fetchMock).toHaveBeenCalledTimes(1);
    fireEvent.click(within(dialog).getByRole('button', { name: 'Apply high-confidence (1)' }));
    await waitFor(() => expect(toast.success).toHaveBeenCalledWith('Merged 1 group(s)'));
    expect(String(fetchMock.mock.calls[1]![0])).toMatch(
      /\/api\/admin\/logical-variants\/apply-merge$/,
    );
    expect(bodyOf(fetchMock, 1)).toEqual({
      category: 'gmail',
      subcategory: 'Aged',
      groups: [{ groupingKey: 'high', externalIds: [3, 4, 5] }],
    });
    // The applied suggestions are gone.
    await waitFor(() => expect(screen.queryByText('✦ Almost')).toBeNull());
  });

  it('shows the empty note and cannot apply when nothing is suggested', async () => {
    scriptedFetch([{ body: { groups: [] } }]);
    await openPanel();
    fireEvent.click(screen.getByRole('button', { name: '② Suggest by attributes' }));
    await screen.findByText('No merge suggestions');
    expect(screen.getByRole('button', { name: 'Apply high-confidence (0)' })).toHaveProperty(
      'disabled',
      true,
    );
  });
});
