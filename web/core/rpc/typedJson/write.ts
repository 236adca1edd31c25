// Writing: one depth-first walk that builds the JSON form, gathers the annotations and notes
// where every object was met.
//
// The walk keeps no path while it runs. A container knows its parent and its key, which is all a
// path needs, and the text of a path is only spelt out when something is written under it: an
// annotation, or an object met a second time. Annotations are likewise kept as entries on the
// container they were found in and turned into tables once, when the table is written, instead
// of being copied into every enclosing container on the way up.

import { escapeKey, type PathKey } from './paths';
import { isPlainObject, transformValue, type Transformed } from './rules';
import type {
  Annotation,
  AnnotationInner,
  AnnotationTree,
  EqualityTable,
  ReferentialEqualities,
  TypedJsonDocument,
  TypedJsonMeta,
} from './types';

/** A place in the value: the container it is in (null for the root itself) and its key there. */
interface Position {
  readonly parent: Visit | null;
  readonly key: PathKey;
  /** Number of keys from the root. */
  readonly depth: number;
}

class LaterPosition implements Position {
  readonly parent: Visit | null;
  readonly key: PathKey;
  readonly depth: number;
  constructor(parent: Visit | null, key: PathKey, depth: number) {
    this.parent = parent;
    this.key = key;
    this.depth = depth;
  }
}

/**
 * One annotation found in a container: a member that was itself transformed (its annotation under
 * its own key), or a member container that was not, whose own entries are lifted under its key.
 */
class Entry {
  readonly key: PathKey;
  readonly annotation: Annotation | undefined;
  readonly lifted: Visit | undefined;
  constructor(key: PathKey, annotation: Annotation | undefined, lifted: Visit | undefined) {
    this.key = key;
    this.annotation = annotation;
    this.lifted = lifted;
  }
}

/**
 * A non-primitive value where the walk first met it. For a container it is also the parent of its
 * members' positions, and it collects the annotations found among its members.
 */
class Visit implements Position {
  readonly parent: Visit | null;
  readonly key: PathKey;
  readonly depth: number;
  /** The escaped text of this position, once something needed it. */
  path: string | undefined = undefined;
  /** Further positions of the same value, in walk order. */
  later: LaterPosition[] | undefined = undefined;
  /** False while a container's members are still being walked: meeting it then is a cycle. */
  done = false;
  json: unknown = undefined;
  /** The annotation of a transformed value, reused wherever the value turns up again. */
  annotation: Annotation | undefined = undefined;
  /** Entries under keys that are array indexes (see `addEntries`). */
  indexed: Entry[] | undefined = undefined;
  /** All other entries, in walk order. */
  named: Entry[] | undefined = undefined;

  constructor(parent: Visit | null, key: PathKey, depth: number) {
    this.parent = parent;
    this.key = key;
    this.depth = depth;
  }
}

function hasEntries(visit: Visit): boolean {
  return visit.indexed !== undefined || visit.named !== undefined;
}

/** The written path of a position. */
function positionText(parent: Visit | null, key: PathKey): string {
  if (parent === null) return '';
  const last = escapeKey(key);
  return parent.parent === null ? last : `${pathText(parent)}.${last}`;
}

function pathText(visit: Visit): string {
  if (visit.path === undefined) visit.path = positionText(visit.parent, visit.key);
  return visit.path;
}

/** Whether JavaScript enumerates this member name before all others (an array index). */
function isArrayIndex(key: string): boolean {
  const length = key.length;
  if (length === 0 || length > 10) return false;
  const first = key.charCodeAt(0);
  if (first === 48) return length === 1;
  if (first < 49 || first > 57) return false;
  for (let i = 1; i < length; i++) {
    const code = key.charCodeAt(i);
    if (code < 48 || code > 57) return false;
  }
  return length < 10 || Number(key) <= 4294967294;
}

function isForbiddenMember(key: string): boolean {
  return key === '__proto__' || key === 'constructor' || key === 'prototype';
}

// An annotation table is an ordinary object filled member by member, so it enumerates its array
// index keys first and keeps the first position of a key that is written twice (a direct key
// holding a dot can meet a lifted one). The table of a container that is lifted into its parent
// had that order before its entries moved up; collecting its index keys apart keeps it.
function addEntries(table: AnnotationInner, visit: Visit, prefix: string): void {
  const indexed = visit.indexed;
  if (indexed !== undefined) {
    // Arrays and ordinary objects give their index keys in ascending order already; anything
    // that enumerates otherwise is put in the order the table object would have had.
    for (let i = 1; i < indexed.length; i++) {
      if (Number(indexed[i - 1].key) > Number(indexed[i].key)) {
        indexed.sort((a, b) => Number(a.key) - Number(b.key));
        break;
      }
    }
    for (const entry of indexed) table[prefix + entry.key] = entry.annotation!;
  }
  const named = visit.named;
  if (named !== undefined) {
    for (const entry of named) {
      if (entry.lifted !== undefined)
        addEntries(table, entry.lifted, `${prefix}${escapeKey(entry.key)}.`);
      else table[prefix + entry.key] = entry.annotation!;
    }
  }
}

function innerTable(visit: Visit): AnnotationInner {
  const table: AnnotationInner = {};
  addEntries(table, visit, '');
  return table;
}

class Writer {
  /** Every non-primitive value met, in the order first met. */
  readonly seen = new Map<unknown, Visit>();
  /** The root's own annotation when the root was transformed. */
  rootAnnotation: Annotation | undefined = undefined;
  /** The root container when it was not transformed but holds annotations. */
  rootEntries: Visit | undefined = undefined;

  private annotate(parent: Visit | null, key: PathKey, annotation: Annotation): void {
    if (parent === null) {
      this.rootAnnotation = annotation;
      return;
    }
    const entry = new Entry(key, annotation, undefined);
    if (typeof key === 'number' || isArrayIndex(key)) (parent.indexed ??= []).push(entry);
    else (parent.named ??= []).push(entry);
  }

  private lift(parent: Visit | null, key: PathKey, visit: Visit): void {
    if (parent === null) this.rootEntries = visit;
    else (parent.named ??= []).push(new Entry(key, undefined, visit));
  }

  /** The JSON form of `value`, met as member `key` of `parent`. */
  walk(value: unknown, parent: Visit | null, key: PathKey, depth: number): unknown {
    switch (typeof value) {
      case 'string':
      case 'boolean':
      case 'symbol':
        return value;
      case 'number':
        // NaN is not a primitive here: it is tracked like an object (see `walkTracked`).
        if (value !== value) break;
        if (value === Infinity || value === -Infinity) {
          this.annotate(parent, key, ['number']);
          return String(value);
        }
        if (value === 0 && 1 / value < 0) {
          this.annotate(parent, key, ['number']);
          return '-0';
        }
        return value;
      case 'undefined':
        this.annotate(parent, key, ['undefined']);
        return null;
      case 'object':
        if (value === null) return null;
        break;
    }
    return this.walkTracked(value, parent, key, depth);
  }

  // Objects, functions, big integers and NaN go into the identity table. The table compares big
  // integers and NaN by value, so equal ones met twice are listed as one shared value; the
  // service does the same, and both texts must match byte for byte.
  private walkTracked(value: unknown, parent: Visit | null, key: PathKey, depth: number): unknown {
    const known = this.seen.get(value);
    if (known !== undefined) return this.again(known, parent, key, depth);
    const visit = new Visit(parent, key, depth);
    this.seen.set(value, visit);

    if (typeof value === 'object') {
      // Ordinary arrays and plain objects match no rule, so the rules are not even asked.
      if (Array.isArray(value)) {
        const ordinary = Object.getPrototypeOf(value) === Array.prototype;
        return this.container(value, visit, ordinary ? undefined : transformValue(value));
      }
      if (isPlainObject(value)) return this.container(value, visit, undefined);
      if (value instanceof Map || value instanceof Set) {
        return this.container(value, visit, transformValue(value));
      }
    }

    const transformed = transformValue(value);
    visit.done = true;
    if (transformed === undefined) {
      visit.json = value;
    } else {
      visit.json = transformed.value;
      visit.annotation = [transformed.type];
      this.annotate(parent, key, visit.annotation);
    }
    return visit.json;
  }

  /** A value met before: written in the form it was converted to the first time. */
  private again(known: Visit, parent: Visit | null, key: PathKey, depth: number): unknown {
    (known.later ??= []).push(new LaterPosition(parent, key, depth));
    // Still being walked, so it is one of its own ancestors; the equality map restores the cycle.
    if (!known.done) return null;
    if (known.annotation !== undefined) this.annotate(parent, key, known.annotation);
    else if (hasEntries(known)) this.lift(parent, key, known);
    return known.json;
  }

  private container(value: object, visit: Visit, transformed: Transformed | undefined): unknown {
    const members = transformed === undefined ? value : transformed.value;
    let json: unknown;
    if (transformed !== undefined && transformed.type === 'map') {
      json = this.mapEntries(members as [unknown, unknown][], visit);
    } else if (Array.isArray(members)) {
      json = this.arrayMembers(members, visit);
    } else {
      json = this.objectMembers(members as Record<string, unknown>, visit);
    }
    visit.done = true;
    visit.json = json;
    if (transformed !== undefined) {
      visit.annotation = hasEntries(visit)
        ? [transformed.type, innerTable(visit)]
        : [transformed.type];
      this.annotate(visit.parent, visit.key, visit.annotation);
    } else if (hasEntries(visit)) {
      this.lift(visit.parent, visit.key, visit);
    }
    return json;
  }

  private arrayMembers(members: unknown[], visit: Visit): unknown[] {
    const json: unknown[] = [];
    const depth = visit.depth + 1;
    const length = members.length;
    for (let index = 0; index < length; index++) {
      const member = members[index];
      // A hole stays a hole (and one at the end shortens the array, as it always has).
      if (member === undefined && !(index in members)) continue;
      json[index] = this.walk(member, visit, index, depth);
    }
    return json;
  }

  private objectMembers(members: Record<string, unknown>, visit: Visit): Record<string, unknown> {
    const json: Record<string, unknown> = {};
    const depth = visit.depth + 1;
    const keys = Object.keys(members);
    for (let i = 0; i < keys.length; i++) {
      const key = keys[i];
      const member = members[key];
      if (isForbiddenMember(key)) {
        throw new Error(
          `Detected property ${key}. This is a prototype pollution risk, please remove it from your object.`,
        );
      }
      json[key] = this.walk(member, visit, key, depth);
    }
    return json;
  }

  // Entry i of a map sits at path i, its key at i.0 and its value at i.1. The entry pairs are
  // fresh arrays that nothing else can reach, so they are positions but never identities.
  private mapEntries(entries: [unknown, unknown][], visit: Visit): unknown[] {
    const json: unknown[] = [];
    const depth = visit.depth + 1;
    for (let index = 0; index < entries.length; index++) {
      const entry = entries[index];
      const pair = new Visit(visit, index, depth);
      const written = this.walk(entry[0], pair, 0, depth + 1);
      json[index] = [written, this.walk(entry[1], pair, 1, depth + 1)];
      if (hasEntries(pair)) this.lift(visit, index, pair);
    }
    return json;
  }
}

function byDepth(a: Position, b: Position): number {
  return a.depth - b.depth;
}

function equalityTable(seen: Map<unknown, Visit>): ReferentialEqualities | undefined {
  const table: EqualityTable = {};
  let rootList: string[] | undefined;
  for (const visit of seen.values()) {
    if (visit.later === undefined) continue;
    // Array.prototype.sort is stable, so equal depths stay in walk order.
    const positions: Position[] = [visit, ...visit.later].sort(byDepth);
    const written: string[] = [];
    for (let i = 1; i < positions.length; i++) {
      written.push(positionText(positions[i].parent, positions[i].key));
    }
    const representative = positions[0];
    if (representative.depth === 0) rootList = written;
    else table[positionText(representative.parent, representative.key)] = written;
  }
  const tableEmpty = Object.keys(table).length === 0;
  if (rootList) return tableEmpty ? [rootList] : [rootList, table];
  return tableEmpty ? undefined : table;
}

/** Turns a value into its TypedJson document. */
export function serialize(value: unknown): TypedJsonDocument {
  const writer = new Writer();
  const json = writer.walk(value, null, '', 0);
  const document: TypedJsonDocument = { json };
  const meta: TypedJsonMeta = {};
  let values: AnnotationTree | undefined = writer.rootAnnotation;
  if (values === undefined && writer.rootEntries !== undefined) {
    values = innerTable(writer.rootEntries);
  }
  if (values !== undefined) meta.values = values;
  const equalities = equalityTable(writer.seen);
  if (equalities) meta.referentialEqualities = equalities;
  if (meta.values !== undefined || meta.referentialEqualities !== undefined) document.meta = meta;
  return document;
}

/** The TypedJson text of a value: exactly what gets sealed. */
export function stringify(value: unknown): string {
  return JSON.stringify(serialize(value));
}
