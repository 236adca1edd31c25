// The shapes of a TypedJson document as they appear on the wire.

/** A type annotation: a rule name, or a tagged pair for the parameterised rules. */
export type AnnotationType = string | [string, string];

/** Relative path → annotation of what sits there. */
export interface AnnotationInner {
  [path: string]: Annotation;
}

/** The type of a transformed value, with the annotations found inside it when there are any. */
export type Annotation = [AnnotationType] | [AnnotationType, AnnotationInner];

/** `meta.values`: an annotation when the root itself was transformed, else the inner table. */
export type AnnotationTree = Annotation | AnnotationInner;

/** Representative path → the other paths of the same object (root form as an array). */
export type EqualityTable = Record<string, string[]>;
export type ReferentialEqualities = EqualityTable | [string[]] | [string[], EqualityTable];

export interface TypedJsonMeta {
  values?: AnnotationTree;
  referentialEqualities?: ReferentialEqualities;
}

export interface TypedJsonDocument {
  /** JSON-ready form of the value; JSON.stringify gives its text. */
  json: unknown;
  meta?: TypedJsonMeta;
}
