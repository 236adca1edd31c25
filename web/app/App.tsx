import { HashRouter } from 'react-router';
import { LocaleProvider } from '../core/i18n/LocaleProvider';
import { RpcProvider } from '../core/rpc/RpcProvider';
import { AppRoutes } from './routes';
import { CustomerProvider } from '../core/session/CustomerProvider';
import { ThemeProvider } from '../core/theme/ThemeProvider';

/** The application-wide providers, outermost first, around the hash-routed pages. */
export function App() {
  return (
    <RpcProvider>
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
