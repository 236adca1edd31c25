import { act, waitFor } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { openAt, stubFetch } from './helpers';

const MISSING_ROOT = '#root 容器缺失,无法挂载万特利 App 前端';

beforeEach(() => {
  vi.resetModules();
  stubFetch({});
  document.body.innerHTML = '';
  document.documentElement.removeAttribute('data-app-shell');
});

describe('boot', () => {
  // The first import of the whole page is slow on a busy machine; the check itself is not.
  it(
    'stops with the missing-root error when the page has no #root',
    { timeout: 30_000 },
    async () => {
      await expect(import('../../app/main')).rejects.toThrow(new Error(MISSING_ROOT));
    },
  );

  it('marks the root element and mounts the app into #root', async () => {
    document.body.innerHTML = '<div id="root"></div>';
    openAt('#/');
    const { boot, appRoot } = await import('../../app/main');
    expect(document.documentElement.getAttribute('data-app-shell')).toBe('browser');
    await waitFor(() => {
      expect(document.querySelector('#root [data-screen="home"]')).not.toBeNull();
    });
    // The exported entry refuses any document without the container.
    const empty = document.implementation.createHTMLDocument('empty');
    expect(() => boot(empty)).toThrow(new Error(MISSING_ROOT));
    act(() => appRoot.unmount());
  });
});
