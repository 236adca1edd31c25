import { HashRouter } from 'react-router';
import { LocaleProvider } from '../core/i18n/LocaleProvider';
import type { RpcContextValue } from '../core/rpc/hooks';
import { RpcProvider } from '../core/rpc/RpcProvider';
import { AppRoutes } from './routes';
import { CustomerProvider } from '../core/session/CustomerProvider';
import { ThemeProvider } from '../core/theme/ThemeProvider';

/**
 * The application-wide providers, outermost first, around the hash-routed pages. `rpc` is the
 * page's client and cache when the entry made them already.
 */
export function App({ rpc }: { rpc?: RpcContextValue }) {
  return (
    <RpcProvider parts={rpc}>
      <LocaleProvider>
        <CustomerProvider>
          <ThemeProvider disableTransitionOnChange>
            <HashRouter>
              <AppRoutes />
            </HashRouter>
          </ThemeProvider>
        </CustomerProvider>
      </LocaleProvider>
    </RpcProvider>
  );
}
