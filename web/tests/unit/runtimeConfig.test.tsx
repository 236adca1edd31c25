import { act, render, waitFor } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { App } from '../../core/boot/App';
import { RUNTIME_CONFIG_PATH } from '../../core/layout/useRuntimeConfig';
import { serviceUrl } from '../../core/rpc/serviceUrl';
import { flushPromises, openAt, stubFetch } from './helpers';

vi.mock('../../core/chat/SupportWidget', () => ({
  SupportWidget: () => <div data-testid="support-widget" />,
}));

const widget = () => document.querySelector('[data-testid="support-widget"]');

describe('runtime configuration', () => {
  it.each<[string, unknown, number, boolean]>([
    ['enabled', { customerServiceEnabled: true }, 200, true],
    ['disabled by a boolean false', { customerServiceEnabled: false }, 200, false],
    ['the string "false" is ignored', { customerServiceEnabled: 'false' }, 200, true],
    ['a missing field is ignored', { other: false }, 200, true],
    ['a null body is ignored', null, 200, true],
    ['a failed status is ignored', { customerServiceEnabled: false }, 503, true],
    ['a body that is not JSON is ignored', 'not json', 200, true],
    ['a network error is silent', new TypeError('Failed to fetch'), 200, true],
  ])('%s', async (_name, answer, status, shown) => {
    let release!: () => void;
    const fetchMock = stubFetch(answer, status, new Promise((resolve) => (release = resolve)));
    const error = vi.spyOn(console, 'error');
    openAt('#/');
    render(<App />);
    // The widget is there before any answer arrives.
    await waitFor(() => {
      expect(widget()).not.toBeNull();
      expect(fetchMock).toHaveBeenCalledWith(serviceUrl(RUNTIME_CONFIG_PATH));
    });
    release();
    await act(flushPromises);
    expect(widget() !== null).toBe(shown);
    expect(error).not.toHaveBeenCalled();
  });
});
