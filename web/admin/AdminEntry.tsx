import './admin.css';

/** The staff console, loaded on demand for routes under /admin. */
export default function AdminEntry() {
  return (
    <div data-screen="console" className="admin-shell">
      <h1 className="admin-shell__title">管理后台</h1>
    </div>
  );
}
