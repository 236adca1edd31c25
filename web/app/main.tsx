// The platform module goes first: evaluating it stamps the root element with the shell
// attributes before anything renders.
import '../core/platform';
import '../core/styles/index.css';
import { StrictMode } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { App } from './App';
import { opensHome } from './bootFrame/bootScript';
import { createStorefrontRpc } from '../core/rpc/RpcProvider';
import { prefetchHome } from '../shop/home/prefetch';
import { readStoredLocale } from '../core/i18n/LocaleProvider';
import { TABLE_LOADERS } from '../core/i18n/locales';

export const MISSING_ROOT_MESSAGE = '#root 容器缺失,无法挂载万特利 App 前端';

export function boot(doc: Document = document): Root {
  const container = doc.getElementById('root');
  if (!container) throw new Error(MISSING_ROOT_MESSAGE);
  // Start-up timelines read this: the main script has been evaluated and rendering starts.
  performance.mark('lumora:boot');
  // Start fetching the start-up message table now, while React sets up; the provider's own
  // import of the same module then finds it in flight instead of starting after the first render.
  void TABLE_LOADERS[readStoredLocale()]().catch(() => {});
  // The home screen's data is asked for before React renders anything.
  const rpc = createStorefrontRpc();
  if (opensHome(window.location.hash)) prefetchHome(rpc);
  const root = createRoot(container);
  root.render(
    <StrictMode>
      <App rpc={rpc} />
    </StrictMode>,
  );
  return root;
}

export const appRoot = boot();
