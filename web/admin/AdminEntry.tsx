import { useTexts } from '../core/i18n/LocaleProvider';
import './admin.css';

/** The staff console, loaded on demand for routes under /admin. */
export default function AdminEntry() {
  const t = useTexts('placeholder');
  return (
    <div data-screen="console" className="admin-shell">
      <h1 className="admin-shell__title">{t('console')}</h1>
    </div>
  );
}
