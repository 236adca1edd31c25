// TypedJson: JSON plus a side table ("meta") that says where values JSON cannot carry were
// flattened and how to rebuild them. The service reads and writes the same bytes, so every detail
// (rule order, path spelling, member order) is part of the wire format, not a style choice.
//
// The pieces live in typedJson/: the wire shapes (types), what happens to each kind of value
// (rules), path spelling (paths), the writer (write) and the reader (read).

export type {
  Annotation,
  AnnotationInner,
  AnnotationTree,
  AnnotationType,
  EqualityTable,
  ReferentialEqualities,
  TypedJsonDocument,
  TypedJsonMeta,
} from './typedJson/types';
export { serialize, stringify } from './typedJson/write';
export { deserialize, parse } from './typedJson/read';
