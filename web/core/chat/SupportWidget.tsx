import { useEffect, useRef, useState, type ComponentType, type Ref } from 'react';
import { SUPPORT_TOGGLE_EVENT } from '../chrome/Sidebar';
import { whenSettled } from '../idle';

/** Opens the chat from anywhere on the page. */
export const SUPPORT_OPEN_EVENT = 'lumora:open-support';

export interface SupportWidgetHandle {
  open: () => void;
  toggle: () => void;
}

export interface SupportWidgetImplProps {
  ref: Ref<SupportWidgetHandle>;
  /** Someone asked for the chat before it had loaded. */
  startOpen: boolean;
}

type Impl = ComponentType<SupportWidgetImplProps>;

const loadImpl = () => import('./widget/SupportWidgetImpl').then((m): Impl => m.SupportWidgetImpl);

/**
 * The customer-service chat. The first screen carries only this stub: the chat itself is a chunk
 * of its own, fetched once the page has settled, or at once when someone asks for the chat.
 */
export function SupportWidget() {
  const [impl, setImpl] = useState<{ Component: Impl } | null>(null);
  const [startOpen, setStartOpen] = useState(false);
  const handle = useRef<SupportWidgetHandle>(null);

  useEffect(() => {
    let live = true;
    let loading = false;
    const load = () => {
      if (loading) return;
      loading = true;
      loadImpl().then(
        (Component) => {
          if (live) setImpl({ Component });
        },
        () => {
          // A failed fetch is tried again by the next request for the chat.
          loading = false;
        },
      );
    };
    const request = (kind: keyof SupportWidgetHandle) => () => {
      if (handle.current) return handle.current[kind]();
      // Until the chat is there, both requests mean "open it".
      setStartOpen(true);
      load();
    };
    const onOpen = request('open');
    const onToggle = request('toggle');
    window.addEventListener(SUPPORT_OPEN_EVENT, onOpen);
    window.addEventListener(SUPPORT_TOGGLE_EVENT, onToggle);
    const cancel = whenSettled(load);
    return () => {
      live = false;
      cancel();
      window.removeEventListener(SUPPORT_OPEN_EVENT, onOpen);
      window.removeEventListener(SUPPORT_TOGGLE_EVENT, onToggle);
    };
  }, []);

  return impl ? <impl.Component ref={handle} startOpen={startOpen} /> : null;
}
