import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import PetScreen from '../../admin/pet/PetScreen';
import type {
  EffectDefinition,
  FxConfig,
  WeatherDefinition,
} from '../../core/rpc/contract/effects';
import { toast } from '../../core/toast';
import { fakeAdminClient, renderAdmin, signedInAs } from './adminHarness';

vi.mock('../../core/toast', () => ({
  toast: { error: vi.fn(), message: vi.fn(), success: vi.fn(), dismiss: vi.fn() },
}));

const fireworks: EffectDefinition = {
  id: 'fireworks',
  name: { zh: '烟花', en: 'Fireworks' },
  multiShot: true,
  layers: [{ emitter: 'radial', count: 90, shape: 'circle', palette: [[1, 0.35, 0.3]] }],
};
const custom: EffectDefinition = {
  id: 'myStar',
  multiShot: false,
  layers: [{ emitter: 'pet', count: 40, shape: 'star', palette: [[1, 0.8, 0.2]] }],
};

const band = { count: 3, szMin: 4, szMax: 7, alpha: 0.7 };
const rain: WeatherDefinition = {
  condition: 'rain',
  palette: [[0.6, 0.75, 0.95]],
  interval: 0.05,
  ambient: band,
  transition: { ...band, count: 46 },
};

/** A pet service that answers like the real one and records each write. */
function fakeService(over: { petEnabled?: boolean } = {}) {
  const writes: Array<[string, unknown]> = [];
  const fx: FxConfig = {
    master: true,
    effects: [custom],
    disabled: [],
    triggers: { holiday: {}, everyday: [] },
    weather: [],
    library: {
      effects: [fireworks],
      weather: [rain],
      holidays: [
        {
          key: 'qixi',
          zh: '七夕',
          en: 'Qixi Festival',
          date: 'lunar:qixi',
          fx: 'fireworks',
          greetings: { zh: ['七夕快乐'], en: ['Happy Qixi'] },
        },
      ],
      sprites: [{ key: 'moon', zh: '圆月', en: 'Full moon' }],
    },
  };
  const client = fakeAdminClient((path, input) => {
    switch (path) {
      case 'settings.getPetEnabled':
        return { enabled: over.petEnabled ?? false };
      case 'settings.getChatProvider':
        return { value: '', default: 'MiniMax', providers: [] };
      case 'settings.getWeatherConfig':
        return { enabled: true, windKph: null, windDefault: 35 };
      case 'settings.getFxConfig':
        return fx;
      case 'settings.getHolidayCopies':
        return [];
      case 'settings.getPetThinkRss':
        return { value: '', max: 3, urls: [] };
      case 'prompts.listPrompts':
        return [];
    }
    writes.push([path.replace('settings.', ''), input]);
    if (path === 'settings.setPetThinkRss') {
      return { value: 'https://a.example/rss', max: 3, urls: ['https://a.example/rss'] };
    }
    if (path === 'settings.deleteFxEffect') return { reverted: false };
    if (path === 'settings.setHolidayCopy') return { cleared: false };
    if (path === 'settings.setFxTriggers') return { cleared: false };
    if (path === 'settings.setWeatherFx') return { cleared: !('def' in (input as object)) };
    return { ok: true };
  });
  return { client, writes };
}

async function open(service = fakeService(), locale: 'zh' | 'en' = 'en') {
  await renderAdmin(<PetScreen />, { client: service.client, locale });
  await screen.findByRole('switch', { name: locale === 'en' ? 'Enable the pet' : '启用桌宠' });
  return service;
}

function expand(title: string) {
  const card = screen.getByRole('region', { name: title });
  fireEvent.click(within(card).getByRole('button', { name: 'Expand' }));
  return card;
}

async function effectsCard() {
  const card = expand('Effects system');
  await within(card).findByText('2 effects');
  return card;
}

beforeEach(() => {
  signedInAs();
  vi.mocked(toast.error).mockClear();
  vi.mocked(toast.success).mockClear();
});

describe('pet panel', () => {
  it.each([false, true])('sends the negated pet switch when it is %s', async (enabled) => {
    const service = await open(fakeService({ petEnabled: enabled }));
    fireEvent.click(screen.getByRole('switch', { name: 'Enable the pet' }));
    await waitFor(() => expect(service.writes).toEqual([['togglePet', { enabled: !enabled }]]));
    expect(toast.success).toHaveBeenCalledWith(enabled ? 'Pet turned off' : 'Pet turned on');
  });

  it('saves a new effect as the default draft', async () => {
    const service = await open();
    const card = await effectsCard();
    fireEvent.click(within(card).getByRole('button', { name: 'New effect' }));
    const dialog = await screen.findByRole('dialog', { name: 'New effect' });
    fireEvent.change(within(dialog).getByRole('textbox', { name: 'Effect ID' }), {
      target: { value: 'sparkly' },
    });
    fireEvent.click(within(dialog).getByRole('button', { name: 'Save' }));
    await waitFor(() =>
      expect(service.writes).toEqual([
        [
          'setFxEffect',
          {
            id: 'sparkly',
            multiShot: false,
            layers: [{ emitter: 'pet', count: 40, shape: 'star', palette: [[1, 0.8, 0.2]] }],
          },
        ],
      ]),
    );
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
  });

  it.each([
    ['a'.repeat(41), 'The ID must be 1 to 40 letters, digits, "_" or "-"'],
    ['myStar', 'That ID already exists'],
  ])('refuses the new id %s before asking the service', async (id, message) => {
    const service = await open();
    const card = await effectsCard();
    fireEvent.click(within(card).getByRole('button', { name: 'New effect' }));
    const dialog = await screen.findByRole('dialog');
    fireEvent.change(within(dialog).getByRole('textbox', { name: 'Effect ID' }), {
      target: { value: id },
    });
    fireEvent.click(within(dialog).getByRole('button', { name: 'Save' }));
    expect(toast.error).toHaveBeenCalledWith(message);
    expect(service.writes).toEqual([]);
    screen.getByRole('dialog');
  });

  it('edits a copy under the fixed id, and clones under a free one', async () => {
    const service = await open();
    const card = await effectsCard();
    const row = within(card).getByRole('listitem', { name: 'Fireworks' });
    fireEvent.click(within(row).getByRole('button', { name: 'Edit' }));
    let dialog = await screen.findByRole('dialog', { name: 'Edit effect fireworks' });
    expect(within(dialog).getByRole('textbox', { name: 'Effect ID' })).toHaveProperty(
      'disabled',
      true,
    );
    // The editor works on a copy: an added layer goes away with Cancel.
    fireEvent.click(within(dialog).getByRole('button', { name: 'Add layer' }));
    within(dialog).getByRole('group', { name: 'Layer 2' });
    fireEvent.click(within(dialog).getByRole('button', { name: 'Cancel' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(fireworks.layers).toHaveLength(1);
    within(row).getByText('1 layers · Multi-shot');

    fireEvent.click(within(row).getByRole('button', { name: 'Clone' }));
    dialog = await screen.findByRole('dialog', { name: 'New effect' });
    expect(within(dialog).getByRole('textbox', { name: 'Effect ID' })).toHaveProperty(
      'value',
      'fireworks_copy',
    );
    fireEvent.click(within(dialog).getByRole('button', { name: 'Save' }));
    await waitFor(() =>
      expect(service.writes).toEqual([['setFxEffect', { ...fireworks, id: 'fireworks_copy' }]]),
    );
  });

  it('keeps between one and six layers', async () => {
    await open();
    const card = await effectsCard();
    fireEvent.click(within(card).getByRole('button', { name: 'New effect' }));
    const dialog = await screen.findByRole('dialog');
    expect(within(dialog).queryByRole('button', { name: 'Remove layer 1' })).toBeNull();
    for (let i = 0; i < 5; i += 1) {
      fireEvent.click(within(dialog).getByRole('button', { name: 'Add layer' }));
    }
    expect(within(dialog).getAllByRole('group', { name: /^Layer \d$/ })).toHaveLength(6);
    expect(within(dialog).queryByRole('button', { name: 'Add layer' })).toBeNull();
  });

  it('previews a row by sending its definition to the pet', async () => {
    await open();
    const card = await effectsCard();
    const heard: unknown[] = [];
    const listen = (event: Event) => heard.push((event as CustomEvent).detail);
    window.addEventListener('pipo:fx', listen);
    const row = within(card).getByRole('listitem', { name: 'Fireworks' });
    fireEvent.click(within(row).getByRole('button', { name: 'Preview' }));
    window.removeEventListener('pipo:fx', listen);
    expect(heard).toEqual([{ def: fireworks }]);
  });

  it('asks before deleting a custom effect and sends nothing when cancelled', async () => {
    const service = await open();
    const card = await effectsCard();
    const row = within(card).getByRole('listitem', { name: 'myStar' });
    expect(within(card).getByRole('listitem', { name: 'Fireworks' }).textContent).not.toContain(
      'Revert',
    );
    fireEvent.click(within(row).getByRole('button', { name: 'Delete' }));
    let dialog = await screen.findByRole('dialog');
    within(dialog).getByText('Delete the custom effect myStar?');
    fireEvent.click(within(dialog).getByRole('button', { name: 'Cancel' }));
    expect(service.writes).toEqual([]);

    fireEvent.click(within(row).getByRole('button', { name: 'Delete' }));
    dialog = await screen.findByRole('dialog');
    fireEvent.click(within(dialog).getByRole('button', { name: 'Delete' }));
    await waitFor(() => expect(service.writes).toEqual([['deleteFxEffect', { id: 'myStar' }]]));
    expect(toast.success).toHaveBeenCalledWith('Deleted');
  });

  it('sends the holiday map and the everyday pool together', async () => {
    const service = await open();
    const card = await effectsCard();
    fireEvent.mouseDown(within(card).getByRole('tab', { name: 'Triggers' }), { button: 0 });
    fireEvent.click(within(card).getByRole('tab', { name: 'Triggers' }));
    const select = await within(card).findByRole('combobox', { name: 'Qixi Festival' });
    within(select).getByRole('option', { name: 'Default · Fireworks' });
    fireEvent.change(select, { target: { value: 'myStar' } });
    fireEvent.click(within(card).getByRole('switch', { name: 'fireworks' }));
    fireEvent.click(within(card).getByRole('button', { name: 'Save' }));
    await waitFor(() =>
      expect(service.writes).toEqual([
        ['setFxTriggers', { holiday: { qixi: 'myStar' }, everyday: ['fireworks'] }],
      ]),
    );
    expect(toast.success).toHaveBeenCalledWith('Triggers saved');
  });

  it('previews and saves an edited weather copy', async () => {
    const service = await open();
    const card = await effectsCard();
    fireEvent.mouseDown(within(card).getByRole('tab', { name: 'Weather' }), { button: 0 });
    fireEvent.click(within(card).getByRole('tab', { name: 'Weather' }));
    fireEvent.click(await within(card).findByRole('button', { name: /Rain/ }));
    fireEvent.change(within(card).getByRole('textbox', { name: 'Ambient · Count' }), {
      target: { value: '999' },
    });
    const heard: unknown[] = [];
    const listen = (event: Event) => heard.push((event as CustomEvent).detail);
    window.addEventListener('pipo:fx', listen);
    fireEvent.click(within(card).getByRole('button', { name: 'Preview' }));
    window.removeEventListener('pipo:fx', listen);
    const edited = { ...rain, ambient: { ...band, count: 400 } };
    expect(heard).toEqual([{ weather: edited }]);
    fireEvent.click(within(card).getByRole('button', { name: 'Save' }));
    await waitFor(() =>
      expect(service.writes).toEqual([['setWeatherFx', { condition: 'rain', def: edited }]]),
    );
    expect(toast.success).toHaveBeenCalledWith('Saved');
    expect(rain.ambient.count).toBe(3);
  });

  it('saves the first 12 holiday lines of each language', async () => {
    const service = await open();
    const card = expand('Holiday copy');
    fireEvent.click(await within(card).findByRole('button', { name: /Qixi Festival/ }));
    const lines = Array.from({ length: 15 }, (_, i) => `line ${i + 1}`);
    fireEvent.change(within(card).getByRole('textbox', { name: 'Chinese lines (one per line)' }), {
      target: { value: lines.join('\n') },
    });
    fireEvent.click(within(card).getByRole('button', { name: 'Save' }));
    await waitFor(() =>
      expect(service.writes).toEqual([
        ['setHolidayCopy', { key: 'qixi', zh: lines.slice(0, 12), en: [] }],
      ]),
    );
    expect(toast.success).toHaveBeenCalledWith('Holiday copy saved');
  });

  it('shows the accepted feeds after saving the thought-stream sources', async () => {
    const service = await open();
    const card = expand('Musing sources');
    const area = within(card).getByRole('textbox', { name: 'RSS addresses (one per line)' });
    const save = within(card).getByRole('button', { name: 'Save' });
    expect(save).toHaveProperty('disabled', true);
    fireEvent.change(area, { target: { value: 'ftp://x\nhttps://a.example/rss' } });
    await act(async () => fireEvent.click(save));
    await waitFor(() => expect(area).toHaveProperty('value', 'https://a.example/rss'));
    expect(service.writes).toEqual([
      ['setPetThinkRss', { value: 'ftp://x\nhttps://a.example/rss' }],
    ]);
  });

  it.each([
    ['4', false],
    ['abc', false],
    ['200', true],
  ])('checks the wind threshold %s locally', async (text, sent) => {
    const service = await open();
    fireEvent.change(screen.getByRole('textbox', { name: 'Windy threshold (km/h)' }), {
      target: { value: text },
    });
    const card = screen.getByRole('region', { name: 'Weather system' });
    fireEvent.click(within(card).getByRole('button', { name: 'Save' }));
    await waitFor(() =>
      expect(service.writes).toEqual(sent ? [['setWeatherConfig', { windKph: 200 }]] : []),
    );
    if (!sent) expect(toast.error).toHaveBeenCalledWith('Enter a whole number from 5 to 200');
  });

  it.each([
    ['zh', '桌面宠物', '启用桌宠'],
    ['en', 'Desktop Pet', 'Enable the pet'],
  ] as const)('speaks %s', async (locale, title, toggle) => {
    await open(fakeService(), locale);
    screen.getByRole('heading', { name: title });
    screen.getByRole('switch', { name: toggle });
  });
});
