import { act, fireEvent, screen, waitFor } from '@testing-library/react';
import { useState } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { SegmentOverrideEditor } from '../../admin/catalogue/SegmentOverrideEditor';
import { translateText, translateToEnglish } from '../../admin/catalogue/translate';
import type { ContentOverrides, ContentSegment } from '../../core/rpc/contract/common';
import { toast } from '../../core/toast';
import { renderAdmin } from './adminHarness';

vi.mock('../../core/toast', () => ({
  toast: { error: vi.fn(), message: vi.fn(), success: vi.fn(), dismiss: vi.fn() },
}));
vi.mock('../../admin/catalogue/translate', () => ({
  translateText: vi.fn(),
  translateToEnglish: vi.fn(),
}));

const base: ContentSegment[] = [
  { id: 'intro', zh: '基础介绍\n第二行', en: 'Base intro' },
  { id: 'terms', zh: '', en: '' },
];

function Harness({
  initial = {},
  seen,
}: {
  initial?: ContentOverrides;
  seen: (v: ContentOverrides) => void;
}) {
  const [value, setValue] = useState(initial);
  return (
    <SegmentOverrideEditor
      base={base}
      value={value}
      onChange={(next) => {
        seen(next);
        setValue(next);
      }}
    />
  );
}

const last = (seen: ReturnType<typeof vi.fn>) => seen.mock.calls.at(-1)![0] as ContentOverrides;

describe('SegmentOverrideEditor', () => {
  it('shows each base segment numbered, in one line, or as empty', async () => {
    await renderAdmin(<Harness seen={vi.fn()} />);
    expect(screen.getByText('基础介绍 第二行')).toBeTruthy();
    expect(screen.getByText('（空）')).toBeTruthy();
    expect(screen.getAllByRole('button', { name: '覆盖此段' })).toHaveLength(2);
  });

  it('says so when the platform has no base segments', async () => {
    await renderAdmin(<SegmentOverrideEditor base={[]} value={{}} onChange={vi.fn()} />, {
      locale: 'en',
    });
    expect(
      screen.getByText("This platform's base product has no description segments yet."),
    ).toBeTruthy();
  });

  it('restarts from the base text when turned off and on again', async () => {
    const seen = vi.fn();
    await renderAdmin(<Harness seen={seen} />);
    fireEvent.click(screen.getAllByRole('button', { name: '覆盖此段' })[0]!);
    expect(last(seen)).toEqual({ intro: { zh: '基础介绍\n第二行', en: 'Base intro' } });
    fireEvent.change(screen.getByLabelText('第 1 段的中文覆盖'), { target: { value: '改过的' } });
    fireEvent.click(screen.getByRole('button', { name: '✓ 覆盖中' }));
    expect(last(seen)).toEqual({});
    fireEvent.click(screen.getAllByRole('button', { name: '覆盖此段' })[0]!);
    expect(last(seen)).toEqual({ intro: { zh: '基础介绍\n第二行', en: 'Base intro' } });
    expect((screen.getByLabelText('第 1 段的中文覆盖') as HTMLTextAreaElement).value).toBe(
      '基础介绍\n第二行',
    );
  });

  it('translates on leaving the field and stores all three languages together', async () => {
    vi.mocked(translateToEnglish).mockResolvedValue('New text');
    vi.mocked(translateText).mockImplementation(async (_, target) => `[${target}]`);
    const seen = vi.fn();
    await renderAdmin(<Harness seen={seen} initial={{ intro: { zh: 'x', en: 'old' } }} />);
    const area = screen.getByLabelText('第 1 段的中文覆盖');
    fireEvent.change(area, { target: { value: '新文字' } });
    fireEvent.blur(area);
    await waitFor(() =>
      expect(last(seen)).toEqual({
        intro: { zh: '新文字', en: 'New text', ja: '[ja]', ko: '[ko]' },
      }),
    );
    expect(translateToEnglish).toHaveBeenCalledWith('新文字');
    expect(screen.getByText('EN: New text')).toBeTruthy();
    expect(screen.getByText('JA: [ja] · KO: [ko]')).toBeTruthy();
  });

  it('clears the other languages for a blank text without translating', async () => {
    const seen = vi.fn();
    await renderAdmin(
      <Harness seen={seen} initial={{ intro: { zh: 'x', en: 'e', ja: 'j', ko: 'k' } }} />,
    );
    const area = screen.getByLabelText('第 1 段的中文覆盖');
    fireEvent.change(area, { target: { value: '  ' } });
    fireEvent.blur(area);
    expect(last(seen)).toEqual({ intro: { zh: '  ', en: '', ja: '', ko: '' } });
    expect(translateToEnglish).not.toHaveBeenCalled();
  });

  it('keeps the text and toasts the error when translation fails', async () => {
    vi.mocked(translateToEnglish).mockRejectedValue(new Error('quota'));
    vi.mocked(translateText).mockResolvedValue('t');
    const seen = vi.fn();
    await renderAdmin(<Harness seen={seen} initial={{ intro: { zh: 'x', en: 'e' } }} />);
    const area = screen.getByLabelText('第 1 段的中文覆盖');
    fireEvent.change(area, { target: { value: '新' } });
    await act(async () => fireEvent.blur(area));
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith('quota'));
    expect(last(seen)).toEqual({ intro: { zh: '新', en: 'e' } });
  });
});
