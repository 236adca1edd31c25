// The platform module goes first: evaluating it stamps the root element with the shell
// attributes before anything renders.
import '../platform';
import '../styles/index.css';
import { StrictMode } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { App } from './App';

export const MISSING_ROOT_MESSAGE = '#root 容器缺失,无法挂载万特利 App 前端';

export function boot(doc: Document = document): Root {
  const container = doc.getElementById('root');
  if (!container) throw new Error(MISSING_ROOT_MESSAGE);
  const root = createRoot(container);
  root.render(
    <StrictMode>
      <App />
    </StrictMode>,
  );
  return root;
}

export const appRoot = boot();
