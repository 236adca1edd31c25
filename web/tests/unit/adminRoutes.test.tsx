import { act, render, renderHook } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import {
  AdminRouteProvider,
  useAdminCategoryFocus,
  useAdminPanel,
  useAdminTab,
} from '../../admin/routes/AdminRouteProvider';
import type { PanelId } from '../../admin/routes/panels';

const PRODUCT_TABS = ['all', 'add', 'search'];
const SUPPLIER_TABS = ['products', 'orders', 'settings'];

interface Handles {
  setPanel: (panel: PanelId) => void;
  setProductTab: (key: string) => void;
  setBuyaccsTab: (key: string) => void;
  focus: (code: string) => void;
}

/** Renders the route state and captures its setters. */
function mount() {
  const handles = {} as Handles;
  const seen = { panel: '', products: '', productsOtherDefault: '', buyaccs: '', focus: '' };
  function Probe() {
    const { panel, setPanel } = useAdminPanel();
    const products = useAdminTab('products', PRODUCT_TABS, 'all');
    // The same panel asked with another default tells a stored "all" from a stored nothing.
    const productsOther = useAdminTab('products', PRODUCT_TABS, 'add');
    const buyaccs = useAdminTab('buyaccs', SUPPLIER_TABS, 'products');
    const { categoryFocus, focusCategory } = useAdminCategoryFocus();
    Object.assign(handles, {
      setPanel,
      setProductTab: products.setTab,
      setBuyaccsTab: buyaccs.setTab,
      focus: (code: string) => focusCategory({ categoryCode: code }),
    });
    Object.assign(seen, {
      panel,
      products: products.selectedKey,
      productsOtherDefault: productsOther.selectedKey,
      buyaccs: buyaccs.selectedKey,
      focus: categoryFocus?.categoryCode ?? '',
    });
    return null;
  }
  const events: unknown[] = [];
  const onPanel = (event: Event) => events.push((event as CustomEvent).detail);
  window.addEventListener('lumora:admin-panel', onPanel);
  const view = render(
    <AdminRouteProvider>
      <Probe />
    </AdminRouteProvider>,
  );
  return {
    handles,
    seen,
    events,
    done: () => {
      view.unmount();
      window.removeEventListener('lumora:admin-panel', onPanel);
    },
  };
}

const goto = (detail: unknown) =>
  window.dispatchEvent(new CustomEvent('lumora:admin-goto-panel', { detail }));

type Step = (h: Handles) => void;

describe('console routes', () => {
  it.each<[string, Step[], Partial<Record<string, string>>, unknown[]]>([
    ['starts on products with its default tab', [], { panel: 'products', products: 'all' }, []],
    ['stores an allowed tab', [(h) => h.setProductTab('search')], { products: 'search' }, []],
    [
      'ignores a tab that is not allowed',
      [(h) => h.setProductTab('orders')],
      { products: 'all' },
      [],
    ],
    [
      'stores nothing for the default tab',
      [(h) => h.setProductTab('search'), (h) => h.setProductTab('all')],
      { products: 'all', productsOtherDefault: 'add' },
      [],
    ],
    [
      'the current panel again resets its tab and still announces it',
      [(h) => h.setProductTab('add'), (h) => h.setPanel('products')],
      { panel: 'products', products: 'all', productsOtherDefault: 'add' },
      ['products'],
    ],
    [
      'the current panel on its default tab announces without change',
      [(h) => h.setPanel('products')],
      { panel: 'products', products: 'all' },
      ['products'],
    ],
    [
      'another panel starts on its default tab',
      [(h) => h.setProductTab('add'), (h) => h.setPanel('sales'), (h) => h.setPanel('products')],
      { panel: 'products', products: 'all' },
      ['sales', 'products'],
    ],
    [
      'a tab counts only for its own panel',
      [(h) => h.setPanel('buyaccs'), (h) => h.setBuyaccsTab('orders')],
      { panel: 'buyaccs', buyaccs: 'orders', products: 'all' },
      ['buyaccs'],
    ],
    [
      'goto a known panel switches to it',
      [() => goto('reconcile')],
      { panel: 'reconcile' },
      ['reconcile'],
    ],
    ['goto an unknown id changes nothing', [() => goto('admin-root')], { panel: 'products' }, []],
    ['goto a non-text detail changes nothing', [() => goto(7)], { panel: 'products' }, []],
    [
      'a category focus opens categories on it',
      [(h) => h.setPanel('sales'), (h) => h.focus('netflix')],
      { panel: 'categories', focus: 'netflix' },
      ['sales', 'categories'],
    ],
  ])('%s', (_name, steps, expected, announced) => {
    const { handles, seen, events, done } = mount();
    for (const step of steps) act(() => step(handles));
    expect(seen).toMatchObject(expected);
    expect(events).toEqual(announced);
    done();
  });

  it.each<[string, () => unknown]>([
    ['useAdminPanel', () => useAdminPanel()],
    ['useAdminTab', () => useAdminTab('products', PRODUCT_TABS, 'all')],
    ['useAdminCategoryFocus', () => useAdminCategoryFocus()],
  ])('%s fails outside the provider', (name, hook) => {
    expect(() => renderHook(hook)).toThrow(`${name} 必须在 AdminRouteProvider 内使用`);
  });
});
