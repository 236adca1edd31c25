export {
  CustomerProvider,
  useCustomer,
  useCustomerSession,
  type CustomerAccount,
  type CustomerContextValue,
  type CustomerSession,
} from './CustomerProvider';
export {
  CUSTOMER_CHANGED_EVENT,
  CUSTOMER_TOKEN_KEY,
  readCustomerToken,
  writeCustomerToken,
} from './customerToken';
export { BUYER_EMAIL_KEY, isValidEmail, rememberBuyerEmail } from './email';
export { getVisitorId, VISITOR_ID_KEY } from './visitorId';
