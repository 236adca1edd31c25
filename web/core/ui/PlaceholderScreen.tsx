/** Stand-in body of a screen that has not been built yet: its title and an identifying mark. */
export function PlaceholderScreen({ name, title }: { name: string; title: string }) {
  return (
    <section data-screen={name} className="py-8">
      <h1 className="text-2xl font-semibold tracking-tight">{title}</h1>
    </section>
  );
}
