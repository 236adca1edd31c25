import { act, screen, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { AnimatedNumber } from '../../shop/common/AnimatedNumber';
import { AuroraBackdrop } from '../../shop/common/AuroraBackdrop';
import { ProductCard } from '../../shop/common/ProductCard';
import { ProductIcon } from '../../core/ui/logo/ProductIcon';
import { catalogueItem } from './homeFixtures';
import { preferReducedMotion, renderShop } from './homeHarness';

const usd = (value: number) => `$${value.toFixed(2)}`;

describe('ProductCard', () => {
  it('links an in-stock card to its order form and shows stock, title and price', async () => {
    preferReducedMotion();
    const item = catalogueItem({
      id: 'd-7',
      title: '电报老号',
      titleEn: 'Telegram aged',
      totalStock: 12,
      minPrice: 2,
    });
    const { container } = await renderShop(<ProductCard item={item} />, { locale: 'zh' });
    const link = screen.getByRole('link');
    expect(link.getAttribute('href')).toBe('/orders/buy/d-7');
    expect(link.textContent).toContain('电报老号');
    expect(link.textContent).toContain('12');
    expect(link.textContent).toContain('Buy');
    // No rate given: the default 6.7 yuan per dollar.
    expect(link.textContent).toContain('¥13.40');
    const wrapper = container.querySelector('[data-pipo-soft]');
    expect(wrapper?.hasAttribute('data-pipo-edible')).toBe(false);
  });

  it.each<[string, number]>([
    ['zero stock', 0],
    ['stock below zero', -4],
  ])('with %s the card is sold out, not a link, and edible for the pet', async (_name, stock) => {
    const item = catalogueItem({ id: 'd-8', title: 'Old', totalStock: stock });
    const { container } = await renderShop(<ProductCard item={item} rate={7} />);
    expect(screen.queryByRole('link')).toBeNull();
    const card = container.querySelector('[data-sold-out]') as HTMLElement;
    expect(within(card).getAllByText('Sold Out')).toHaveLength(2);
    expect(container.querySelector('[data-pipo-soft][data-pipo-edible]')).not.toBeNull();
  });

  it.each<[string, number | null | undefined, string[], string | null]>([
    ['a range shows the maximum struck through', 3, ['$1.50'], '$3.00'],
    ['an equal maximum shows a single price', 1.5, ['$1.50'], null],
    ['no maximum shows a single price', undefined, ['$1.50'], null],
  ])('%s', async (_name, maxPrice, shown, struck) => {
    preferReducedMotion();
    const item = catalogueItem({ id: 'a-1', minPrice: 1.5, maxPrice, totalStock: 2 });
    const { container } = await renderShop(<ProductCard item={item} rate={7} />, { locale: 'ko' });
    for (const text of shown) expect(screen.getByRole('link').textContent).toContain(text);
    expect(container.querySelector('s')?.textContent ?? null).toBe(struck);
  });

  it.each([
    ['category and type', { category: 'telegram', subcategory: 'Aged' }, 'telegram · Aged'],
    ['the category alone', { category: 'telegram' }, 'telegram'],
    ['the delivery label without a category', { payType: 'Manual' }, 'Manual'],
  ])('a partner card badges %s', async (_name, fields, badge) => {
    const item = catalogueItem({ id: 'a-2', source: 'accs', ...fields });
    await renderShop(<ProductCard item={item} />);
    expect(screen.getByText(badge)).toBeTruthy();
  });

  it('shows a partner rating and reject rate to one decimal, and nothing for the shop’s own', async () => {
    const partner = catalogueItem({ id: 'a-3', source: 'accs', rating: 4.56, rejectRate: 2.24 });
    const own = catalogueItem({ id: 'd-3', source: 'shop', rating: 4.5, rejectRate: 3 });
    await renderShop(
      <>
        <ProductCard item={partner} />
        <ProductCard item={own} />
      </>,
    );
    const [partnerCard, ownCard] = screen.getAllByRole('link');
    expect(partnerCard.textContent).toContain('★ 4.6');
    expect(partnerCard.textContent).toContain('Reject 2.2%');
    expect(ownCard.textContent).not.toContain('★');
  });

  it('draws the service’s icon, else the resolved one', async () => {
    const { container } = await renderShop(
      <>
        <ProductCard item={catalogueItem({ id: 'd-1', title: 'Telegram', icon: 'apple' })} />
        <ProductCard item={catalogueItem({ id: 'd-2', title: 'Telegram 老号' })} />
      </>,
    );
    const icons = [...container.querySelectorAll('[data-icon]')].map((el) =>
      el.getAttribute('data-icon'),
    );
    expect(icons).toEqual(['apple', 'telegram']);
  });
});

describe('ProductIcon', () => {
  it.each<[string | undefined, number | undefined, string, string]>([
    ['telegram', undefined, 'telegram', '80px'],
    ['zhihu', 56, 'zhihu', '56px'],
    ['robot', 52, 'generic', '52px'],
    [undefined, undefined, 'generic', '80px'],
  ])('%s at %s px draws %s in a %s box', async (icon, size, drawn, edge) => {
    const { container } = await renderShop(<ProductIcon icon={icon} size={size} />);
    const box = container.querySelector('[data-icon]') as HTMLElement;
    expect(box.getAttribute('data-icon')).toBe(drawn);
    expect(box.style.width).toBe(edge);
    expect(box.style.height).toBe(edge);
  });
});

describe('AnimatedNumber', () => {
  it('rolls up from 0 on mount and lands on the value', async () => {
    vi.useFakeTimers({ toFake: ['requestAnimationFrame', 'cancelAnimationFrame', 'performance'] });
    try {
      await renderShop(<AnimatedNumber value={10} format={usd} animateOnMount />);
      expect(screen.getByText('$0.00')).toBeTruthy();
      await act(async () => vi.advanceTimersByTime(320));
      const midway = Number(screen.getByText(/^\$/).textContent?.slice(1));
      expect(midway).toBeGreaterThan(0);
      expect(midway).toBeLessThan(10);
      await act(async () => vi.advanceTimersByTime(400));
      expect(screen.getByText('$10.00')).toBeTruthy();
    } finally {
      vi.useRealTimers();
    }
  });

  it('jumps straight to a new value with reduced motion', async () => {
    preferReducedMotion();
    const view = await renderShop(<AnimatedNumber value={10} format={usd} animateOnMount />);
    expect(screen.getByText('$10.00')).toBeTruthy();
    view.rerender(<AnimatedNumber value={25} format={usd} />);
    expect(screen.queryByText('$10.00')).toBeNull();
  });
});

describe('AuroraBackdrop', () => {
  function fakeCanvas() {
    const context = new Proxy(
      {},
      {
        get: (_t, key) =>
          key === 'createRadialGradient' ? () => ({ addColorStop() {} }) : () => {},
      },
    );
    vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue(
      context as unknown as CanvasRenderingContext2D,
    );
  }

  function setVisibility(state: DocumentVisibilityState) {
    vi.spyOn(document, 'visibilityState', 'get').mockReturnValue(state);
    document.dispatchEvent(new Event('visibilitychange'));
  }

  // The glows start at the first idle moment; here that moment comes at once.
  function idleAtOnce() {
    vi.stubGlobal('requestIdleCallback', (task: () => void) => {
      task();
      return 1;
    });
    vi.stubGlobal('cancelIdleCallback', () => {});
  }

  it('stops drawing while the page is hidden and resumes when it is shown', async () => {
    fakeCanvas();
    idleAtOnce();
    const frames: FrameRequestCallback[] = [];
    vi.spyOn(window, 'requestAnimationFrame').mockImplementation((callback) => {
      frames.push(callback);
      return frames.length;
    });
    const cancel = vi.spyOn(window, 'cancelAnimationFrame');
    const view = await renderShop(<AuroraBackdrop />);
    expect(frames).toHaveLength(1);
    frames[0](16);
    expect(frames).toHaveLength(2);

    setVisibility('hidden');
    expect(cancel).toHaveBeenLastCalledWith(2);
    setVisibility('hidden');
    expect(frames).toHaveLength(2);

    setVisibility('visible');
    expect(frames).toHaveLength(3);
    view.unmount();
    expect(cancel).toHaveBeenLastCalledWith(3);
  });

  it('draws nothing until it is made active', async () => {
    fakeCanvas();
    idleAtOnce();
    const request = vi.spyOn(window, 'requestAnimationFrame');
    const view = await renderShop(<AuroraBackdrop active={false} />);
    expect(request).not.toHaveBeenCalled();
    view.rerender(<AuroraBackdrop active />);
    expect(request).toHaveBeenCalledTimes(1);
  });

  it('paints one still frame with reduced motion', async () => {
    fakeCanvas();
    preferReducedMotion();
    const request = vi.spyOn(window, 'requestAnimationFrame');
    await renderShop(<AuroraBackdrop />);
    expect(request).not.toHaveBeenCalled();
  });
});
