import { SafeMarkdown } from '../../core/markdown/SafeMarkdown';

/** A product description written by staff in markdown. */
export function ProductDescription({ markdown }: { markdown: string }) {
  return (
    <SafeMarkdown
      markdown={markdown}
      className="text-sm break-words text-foreground"
      data-testid="product-description"
    />
  );
}
