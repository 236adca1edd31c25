import { describe, expect, it } from 'vitest';
import type { EffectDefinition, FxConfig } from '../../core/rpc/contract/effects';
import {
  chosenProvider,
  clampNumber,
  cloneDraft,
  cloneId,
  colourToHex,
  effectiveEffects,
  hexToColour,
  parseDelay,
  switchEmitter,
  textLines,
  windThreshold,
} from '../../admin/pet/fxRules';

const effect = (id: string, count = 10): EffectDefinition => ({
  id,
  multiShot: false,
  layers: [{ emitter: 'fall', count, shape: 'snow', palette: [[1, 1, 1]] }],
});

const config = (stored: EffectDefinition[]): FxConfig => ({
  effects: stored,
  disabled: [],
  triggers: { holiday: {}, everyday: [] },
  weather: [],
  library: {
    effects: [effect('fireworks'), effect('snow')],
    weather: [],
    holidays: [],
    sprites: [],
  },
});

describe('pet panel rules', () => {
  it('puts stored definitions in place of built-ins and appends custom ones', () => {
    const rows = effectiveEffects(config([effect('mine'), effect('snow', 99)]));
    expect(rows.map((r) => [r.def.id, r.builtin, r.modified, r.def.layers[0].count])).toEqual([
      ['fireworks', true, false, 10],
      ['snow', true, true, 99],
      ['mine', false, false, 10],
    ]);
  });

  it.each([
    ['fireworks', [], 'fireworks_copy'],
    ['fireworks', ['fireworks_copy'], 'fireworks_copy_2'],
    ['fireworks', ['fireworks_copy', 'fireworks_copy_2'], 'fireworks_copy_3'],
    ['月亮 moon!', [], 'moon_copy'],
    ['a'.repeat(40), [], 'a'.repeat(35)],
  ])('clones %s next to %j as %s', (source, taken, expected) => {
    expect(cloneId(source, new Set(taken))).toBe(expected);
  });

  it('clones a deep copy that shares nothing with the source', () => {
    const source = effect('snow');
    const copy = cloneDraft(source, new Set(['snow']));
    copy.layers[0].palette[0][0] = 0;
    expect(source.layers[0].palette[0][0]).toBe(1);
    expect(copy.id).toBe('snow_copy');
  });

  it.each([
    [[1, 0.8, 0.2], '#ffcc33'],
    [[2, -1, 0.5], '#ff0080'],
  ] as const)('shows %j as %s', (colour, hex) => {
    expect(colourToHex([...colour])).toBe(hex);
  });

  it.each([
    ['#ff8000', [1, 128 / 255, 0]],
    ['nonsense', [1, 1, 1]],
  ])('reads %s as channels', (hex, channels) => {
    expect(hexToColour(hex)).toEqual(channels);
  });

  it.each([
    ['401', 400],
    ['-3', 0],
    ['abc', 0],
    ['12', 12],
  ])('clamps a typed count %s to %s', (text, n) => {
    expect(clampNumber(text, 0, 400)).toBe(n);
  });

  it('treats a blank delay as none and clamps the rest', () => {
    expect([parseDelay(' '), parseDelay('9'), parseDelay('0.5')]).toEqual([undefined, 5, 0.5]);
  });

  it('keeps the first 12 non-blank trimmed lines', () => {
    const text = Array.from({ length: 15 }, (_, i) => ` line ${i + 1} `).join('\n\n');
    expect(textLines(text)).toEqual(Array.from({ length: 12 }, (_, i) => `line ${i + 1}`));
  });

  it.each([
    ['4', null],
    ['abc', null],
    ['12.5', null],
    ['200', 200],
    [' 5 ', 5],
  ])('reads the wind threshold %j as %s', (text, n) => {
    expect(windThreshold(text)).toBe(n);
  });

  it.each([
    ['mini', 'MiniMax'],
    ['deepseek', 'DeepSeek'],
    ['deepseek-chat', 'DeepSeek'],
    ['nothing', null],
    ['', null],
  ])('points keyword %j at %s', (value, name) => {
    expect(chosenProvider(value, ['DeepSeek', 'MiniMax'])).toBe(name);
  });
});

describe('switching a layer emitter', () => {
  it('keeps only the options the new emitter takes', () => {
    const layer = {
      emitter: 'pet' as const,
      count: 5,
      shape: 'star' as const,
      palette: [[1, 1, 1]] as [number, number, number][],
      opts: { sx: 3, g: 100, tw: true },
    };
    expect(switchEmitter(layer, 'anchor').opts).toEqual({ g: 100 });
    expect(switchEmitter(layer, 'streaks')).not.toHaveProperty('opts');
    expect(layer.opts).toEqual({ sx: 3, g: 100, tw: true });
  });
});
