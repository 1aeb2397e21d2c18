# The client side of the server link: scripted transport on a virtual clock.
zevarinte_test(server_client_test
  SOURCES GlobalsTest.cpp JsonResponseTest.cpp PhoneIdentityTest.cpp ServerManagerTest.cpp DeliveryTest.cpp SeatDeliveryTest.cpp ServerTesterTest.cpp VoteCountsTest.cpp
  DEPS zevarinte_server LABELS server)

# The real curl client against the real show server, started by the tests on a free loopback port.
zevarinte_test(server_link_test SOURCES ServerLinkTest.cpp
  DEPS zevarinte_server showserver_test_support LABELS server integration)
add_dependencies(server_link_test zevarinte-server)
